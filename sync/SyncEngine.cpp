#include "sync/SyncEngine.h"

#include "core/Globals.h"
#include "sync/LocalStores.h"
#include "sync/SyncState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QUuid>

#include <memory>

namespace {

QString PathOf(const QUrl &url) { return url.path(QUrl::FullyEncoded); }

// The REPORT asking what changed since `token` (all, when empty), with the ETags.
QByteArray SyncCollectionBody(const QString &token)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>%1</d:sync-token>"
                          "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                          "</d:sync-collection>")
        .arg(token.toHtmlEscaped())
        .toUtf8();
}

QString FileSha(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("none");
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

struct ServerItem
{
    QString href, etag, uid;
    QByteArray ics;
    SyncFields fields;
    QDateTime modified;
};

// One run for one kind of item.
class KindSync
{
public:
    KindSync(CalDavClient &client, const ItemMapping &map, LocalStore &store, const QUrl &calendar,
             SyncCounts *counts) :
        m_client(client),
        m_map(map), m_store(store), m_calendar(calendar), m_counts(counts)
    {}

    bool Run(const QString &stateFile, const QString &server, QString *error);

private:
    bool Fetch(QString *token, QString *error);
    bool Multiget(const QStringList &hrefs, QString *error);
    bool ReadItem(const QString &href, const QString &etag, const QByteArray &ics, QString *error);
    // One item; false with `error` on a failure, `retry` set when the server copy was fetched again.
    bool Step(const QString &uid, bool *retry, QString *error);
    bool Send(const QString &uid, const SyncEntry &entry, const SyncFields &fields, const QByteArray &serverIcs,
              const QString &etag, bool localStays, bool *retry, QString *error);
    bool Refetch(const QString &uid, const QString &href, QString *error);
    QString SettledToken(const QString &token);
    QString HrefFor(const QString &uid) const { return PathOf(m_calendar) + uid + QStringLiteral(".ics"); }

    CalDavClient &m_client;
    const ItemMapping &m_map;
    LocalStore &m_store;
    QUrl m_calendar;
    SyncCounts *m_counts;

    SyncState m_next;                    // the state after a complete run
    SyncState m_acked;                   // the state to keep when the run stops half-way
    QHash<QString, SyncFields> m_local;  // by key
    QHash<QString, ServerItem> m_server; // by UID: changed or new on the server
    QSet<QString> m_gone;                // UIDs proven deleted on the server
    QHash<QString, QString> m_uidOfHref;
    QDateTime m_localTime;
    QList<SyncFields> m_copies; // conflict copies still to make
    QSet<QString> m_takenDays;  // memo days given to a server item in this run
    QSet<QString> m_skipped;    // known items the server now holds in a form not held here
};

bool KindSync::Fetch(QString *token, QString *error)
{
    const QString calPath = PathOf(m_calendar);
    QHash<QString, QString> listed; // href -> etag
    QSet<QString> deleted;
    QString tok = m_next.token;
    bool full = tok.isEmpty(), refused = false;
    // Asked again with the token the server returned while it says the list was cut short.
    for (int round = 0; round < 1000; ++round) {
        const DavReply r = m_client.Report(m_calendar, 0, SyncCollectionBody(tok));
        if (r.networkError.isEmpty() &&
            (r.status == 403 || r.status == 409 || r.status == 400 || r.status == 412 || r.status == 501)) {
            refused = true;
            break;
        }
        DavMultistatus ms;
        if (!CalDavClient::ReadMultistatus(r, QStringLiteral("读取服务器的改动失败"), &ms, error))
            return false;
        bool more = false;
        for (const DavResponse &resp : ms.responses) {
            const QString href = PathOf(m_client.Resolve(m_calendar, resp.href));
            // The collection itself (some servers list it among the changes) is no item.
            if (href == calPath || href.endsWith(QLatin1Char('/'))) {
                more = more || (href == calPath && resp.status == 507);
                continue;
            }
            if (resp.status == 404 || resp.status == 410) {
                deleted.insert(href);
                listed.remove(href);
            } else if (resp.status >= 200 && resp.status < 300) {
                listed.insert(href, resp.etag);
                deleted.remove(href);
            }
        }
        tok = ms.syncToken;
        if (!more || tok.isEmpty())
            break;
    }
    if (refused) {
        // The token is no longer valid: the whole list of ETags instead.
        static const QByteArray body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";
        const DavReply r = m_client.Propfind(m_calendar, 1, body);
        DavMultistatus ms;
        if (!CalDavClient::ReadMultistatus(r, QStringLiteral("读取服务器的项目列表失败"), &ms, error))
            return false;
        listed.clear();
        for (const DavResponse &resp : ms.responses) {
            const QString href = PathOf(m_client.Resolve(m_calendar, resp.href));
            if (href != calPath && !resp.resourceTypes.contains(QLatin1String("collection")) && resp.status < 300)
                listed.insert(href, resp.etag);
        }
        full = true;
        tok.clear();
    }
    *token = tok;

    QStringList wanted;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const QString uid = m_uidOfHref.value(it.key());
        const SyncEntry *e = uid.isEmpty() ? nullptr : &m_next.entries[uid];
        if (!e || e->pending || e->etag != it.value() || it.value().isEmpty())
            wanted.append(it.key());
    }
    for (auto it = m_uidOfHref.cbegin(); it != m_uidOfHref.cend(); ++it) {
        // Only a 404/410 or absence from a full listing proves a deletion.
        const bool missing = full ? !listed.contains(it.key()) : deleted.contains(it.key());
        if (missing && !m_next.entries[it.value()].pending)
            m_gone.insert(it.value());
    }
    return Multiget(wanted, error);
}

bool KindSync::Multiget(const QStringList &hrefs, QString *error)
{
    for (qsizetype at = 0; at < hrefs.size(); at += 100) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                          "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
        for (const QString &h : hrefs.mid(at, 100))
            body += "<d:href>" + h.toHtmlEscaped().toUtf8() + "</d:href>";
        body += "</c:calendar-multiget>";
        const DavReply r = m_client.Report(m_calendar, 1, body);
        DavMultistatus ms;
        if (!CalDavClient::ReadMultistatus(r, QStringLiteral("读取服务器上的项目失败"), &ms, error))
            return false;
        for (const DavResponse &resp : ms.responses) {
            const QString href = PathOf(m_client.Resolve(m_calendar, resp.href));
            if (resp.status == 404 || resp.status == 410) {
                const QString uid = m_uidOfHref.value(href);
                if (!uid.isEmpty() && !m_next.entries[uid].pending)
                    m_gone.insert(uid);
                continue;
            }
            if (!ReadItem(href, resp.etag, resp.calendarData, error))
                return false;
        }
    }
    return true;
}

bool KindSync::ReadItem(const QString &href, const QString &etag, const QByteArray &ics, QString *error)
{
    ServerItem s;
    s.href = href;
    s.etag = etag;
    s.ics = ics;
    bool skip = false;
    if (!m_map.Read(ics, &s.uid, &s.fields, &s.modified, &skip)) {
        if (skip) {
            // Left on the server as it is; a local copy it was linked to stays as it is too.
            ++m_counts->skipped;
            const QString known = m_uidOfHref.value(href);
            m_skipped.insert(known.isEmpty() ? s.uid : known);
            m_server.remove(known.isEmpty() ? s.uid : known);
            m_gone.remove(known.isEmpty() ? s.uid : known);
            return true;
        }
        *error = QStringLiteral("服务器上的项目 %1 无法读取，未同步").arg(href);
        return false;
    }
    // Known by its address first; a create that reached the server before a kill by its UID.
    const QString known = m_uidOfHref.value(href);
    if (!known.isEmpty())
        s.uid = known;
    m_skipped.remove(s.uid);
    m_server.insert(s.uid, s);
    m_gone.remove(s.uid);
    return true;
}

bool KindSync::Refetch(const QString &uid, const QString &href, QString *error)
{
    const DavReply r = m_client.Get(m_client.Resolve(m_calendar, href));
    if (r.networkError.isEmpty() && (r.status == 404 || r.status == 410)) {
        m_server.remove(uid);
        m_gone.insert(uid);
        return true;
    }
    if (!r.ok()) {
        *error = CalDavClient::Describe(r, QStringLiteral("读取服务器上的项目失败"));
        return false;
    }
    const QString before = m_uidOfHref.value(href);
    m_uidOfHref.insert(href, uid);
    const bool ok = ReadItem(href, r.etag, r.body, error);
    if (before.isEmpty())
        m_uidOfHref.remove(href);
    return ok;
}

// The token taken before this run's own uploads does not cover them: an item made here and
// deleted elsewhere before the next run would be a change some servers never report against
// it. The changes since that token are asked for once more; when they are only this run's
// own, the newer token stands for the state now. Otherwise the old one stays.
QString KindSync::SettledToken(const QString &token)
{
    if (token.isEmpty())
        return token;
    const DavReply r = m_client.Report(m_calendar, 0, SyncCollectionBody(token));
    DavMultistatus ms;
    QString unused;
    if (!CalDavClient::ReadMultistatus(r, QString(), &ms, &unused) || ms.syncToken.isEmpty())
        return token;
    QHash<QString, QString> etagOf; // href -> the ETag this run left there
    for (const SyncEntry &e : std::as_const(m_next.entries))
        if (!e.pending)
            etagOf.insert(e.href, e.etag);
    const QString calPath = PathOf(m_calendar);
    for (const DavResponse &resp : ms.responses) {
        const QString href = PathOf(m_client.Resolve(m_calendar, resp.href));
        if (href == calPath || href.endsWith(QLatin1Char('/'))) {
            if (href == calPath && resp.status == 507)
                return token; // cut short: more to tell than this
            continue;
        }
        const bool ours = resp.status == 404 || resp.status == 410
                              ? !etagOf.contains(href)
                              : etagOf.contains(href) && etagOf.value(href) == resp.etag && !resp.etag.isEmpty();
        if (!ours)
            return token;
    }
    return ms.syncToken;
}

bool KindSync::Send(const QString &uid, const SyncEntry &entry, const SyncFields &fields, const QByteArray &serverIcs,
                    const QString &etag, bool localStays, bool *retry, QString *error)
{
    // Stamped with when the change was made here (the file's time), never before the
    // server's own copy.
    QDateTime modified = m_localTime;
    if (m_server.contains(uid) && m_server[uid].modified.isValid() && m_server[uid].modified > modified)
        modified = m_server[uid].modified;
    const QByteArray ics = m_map.Write(serverIcs, uid, fields, modified);
    const DavReply r = m_client.Put(m_client.Resolve(m_calendar, entry.href), ics, etag);
    if (r.networkError.isEmpty() && (r.status == 412 || (!etag.isEmpty() && (r.status == 404 || r.status == 410)))) {
        // Changed (or made) on the server meanwhile: merge again with its copy.
        *retry = true;
        return Refetch(uid, entry.href, error);
    }
    if (!r.ok()) {
        *error = CalDavClient::Describe(r, QStringLiteral("上传失败"));
        return false;
    }
    SyncEntry done = entry;
    done.etag = r.etag;
    done.base = fields;
    done.ics = ics;
    done.pending = false;
    if (done.etag.isEmpty()) {
        // The server did not say the new ETag: ask for it, so the next run does not take its
        // own upload for a change.
        const DavReply g = m_client.Get(m_client.Resolve(m_calendar, entry.href));
        if (g.ok())
            done.etag = g.etag, done.ics = g.body;
    }
    m_next.entries.insert(uid, done);
    m_server.remove(uid);
    if (localStays)
        m_acked.entries.insert(uid, done);
    ++m_counts->sent;
    return true;
}

bool KindSync::Step(const QString &uid, bool *retry, QString *error)
{
    *retry = false;
    if (m_skipped.contains(uid))
        return true;
    SyncEntry *e = m_next.entries.contains(uid) ? &m_next.entries[uid] : nullptr;
    const bool hasLocal = e && m_local.contains(e->key);
    const SyncFields local = hasLocal ? m_local.value(e->key) : SyncFields();
    const bool changedThere = m_server.contains(uid);
    const ServerItem server = m_server.value(uid);
    // A create not yet confirmed cannot have been deleted there.
    const bool goneThere = !changedThere && e && !e->pending && m_gone.contains(uid);
    const bool absentThere = !changedThere && !goneThere && (!e || e->pending);
    SyncFields base = e ? e->base : SyncFields();
    // A pending create found on the server as someone else left it: no common copy.
    if (e && e->pending && changedThere && server.fields != e->base)
        base.clear();

    if (!e) { // new on the server
        // Another calendar's event on a day that has its memo here stays on the server,
        // untouched: one memo a day.
        if (m_map.kind() == ItemMapping::Memo) {
            const QString day = server.fields.value(QStringLiteral("date"));
            if (m_local.contains(day) || m_takenDays.contains(day))
                return true;
            m_takenDays.insert(day);
        }
        SyncEntry n;
        n.uid = uid;
        n.href = server.href;
        n.etag = server.etag;
        n.base = server.fields;
        n.ics = server.ics;
        n.key = m_store.Add(server.fields);
        m_next.entries.insert(uid, n);
        ++m_counts->received;
        return true;
    }
    if (absentThere) {
        if (!hasLocal) {
            m_next.entries.remove(uid);
            m_acked.entries.remove(uid);
            return true;
        }
        return Send(uid, *e, local, {}, {}, true, retry, error);
    }
    if (goneThere) {
        if (!hasLocal || local == e->base) {
            // A deletion wins over an unchanged item only.
            if (hasLocal) {
                m_store.Remove(e->key);
                ++m_counts->deletedHere;
            }
            m_next.entries.remove(uid);
            if (!hasLocal)
                m_acked.entries.remove(uid);
            return true;
        }
        SyncEntry again = *e;
        return Send(uid, again, local, {}, {}, true, retry, error);
    }
    if (!hasLocal) {
        if (!changedThere || server.fields == base) {
            const QString etag = changedThere ? server.etag : e->etag;
            const DavReply r = m_client.Delete(m_client.Resolve(m_calendar, e->href), etag);
            if (r.networkError.isEmpty() && r.status == 412) {
                *retry = true;
                return Refetch(uid, e->href, error);
            }
            if (!r.ok() && !(r.networkError.isEmpty() && (r.status == 404 || r.status == 410))) {
                *error = CalDavClient::Describe(r, QStringLiteral("删除服务器上的项目失败"));
                return false;
            }
            m_next.entries.remove(uid);
            m_acked.entries.remove(uid);
            ++m_counts->deletedThere;
            return true;
        }
        // Changed on the server since: the change wins over the deletion here.
        e->key = m_store.Add(server.fields);
        e->base = server.fields;
        e->etag = server.etag;
        e->ics = server.ics;
        ++m_counts->received;
        return true;
    }
    if (!changedThere) {
        if (local == e->base)
            return true;
        return Send(uid, *e, local, e->ics, e->etag, true, retry, error);
    }

    // Changed on both sides (or only there): field by field against the last synced copy.
    SyncFields merged = local;
    bool conflict = false;
    const bool serverNewer = !m_localTime.isValid() || (server.modified.isValid() && server.modified > m_localTime);
    for (const QString &k : m_map.FieldNames()) {
        const QString l = local.value(k), s = server.fields.value(k), b = base.value(k);
        if (l == s || s == b)
            continue;
        if (l == b) {
            merged[k] = s;
            continue;
        }
        conflict = true;
        merged[k] = serverNewer ? s : l;
    }
    if (conflict) {
        ++m_counts->conflicts;
        const SyncFields &loser = serverNewer ? local : server.fields;
        if (m_map.kind() == ItemMapping::Memo) {
            // One memo a day: the other text stays in it, marked.
            merged[QStringLiteral("text")] = merged.value(QStringLiteral("text")) + QStringLiteral("\n冲突副本：") +
                                             loser.value(QStringLiteral("text"));
        } else {
            m_copies.append(loser);
        }
    }
    SyncEntry n = *e;
    n.etag = server.etag;
    n.ics = server.ics;
    n.href = server.href.isEmpty() ? e->href : server.href;
    n.pending = false;
    if (merged != local) {
        n.key = m_store.Update(e->key, merged);
        ++m_counts->received;
    }
    if (merged != server.fields)
        return Send(uid, n, merged, server.ics, server.etag, merged == local, retry, error);
    n.base = merged;
    m_next.entries.insert(uid, n);
    m_server.remove(uid);
    if (merged == local)
        m_acked.entries.insert(uid, n);
    return true;
}

bool KindSync::Run(const QString &stateFile, const QString &server, QString *error)
{
    SyncState old;
    if (!old.Load(stateFile, error))
        return false;
    // Another calendar than last time (another server, or the calendar was removed): its
    // items are new to this one, nothing of the old state applies.
    if (old.calendar != m_calendar.toString())
        old = {};
    old.server = server;
    old.calendar = m_calendar.toString();
    m_next = old;
    m_acked = old;
    for (const SyncEntry &e : std::as_const(old.entries))
        m_uidOfHref.insert(e.href, e.uid);

    if (!m_store.Load(error))
        return false;
    m_localTime = m_store.Modified();
    // To the second, as the server's LAST-MODIFIED is.
    if (m_localTime.isValid())
        m_localTime = QDateTime::fromSecsSinceEpoch(m_localTime.toSecsSinceEpoch());
    QSet<QString> known;
    for (const SyncEntry &e : std::as_const(old.entries)) {
        known.insert(e.key);
        if (m_map.kind() == ItemMapping::Memo)
            m_takenDays.insert(e.key);
    }

    QString token;
    if (!Fetch(&token, error))
        return false;
    const int sentBefore = m_counts->sent + m_counts->deletedThere;

    // New local items get their UIDs now, stored before anything is sent, so a create cut
    // short by a kill is recognised on the next run instead of made twice.
    bool newPending = false;
    for (const auto &item : m_store.Items()) {
        m_local.insert(item.first, item.second);
        if (known.contains(item.first))
            continue;
        SyncEntry e;
        e.uid = m_map.NewUid(item.second);
        while (m_next.entries.contains(e.uid)) // a memo's day taken by an unlinked entry
            e.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        e.href = HrefFor(e.uid);
        e.key = item.first;
        e.base = m_server.contains(e.uid) ? SyncFields() : item.second;
        e.pending = true;
        m_next.entries.insert(e.uid, e);
        m_acked.entries.insert(e.uid, e);
        m_uidOfHref.insert(e.href, e.uid);
        newPending = true;
    }
    if (newPending && !m_acked.Save(stateFile, error))
        return false;

    QStringList uids = m_next.entries.keys();
    for (const QString &uid : m_server.keys())
        if (!m_next.entries.contains(uid))
            uids.append(uid);
    uids.sort();

    auto stop = [&](const QString &reason) {
        QString unused;
        m_acked.Save(stateFile, &unused);
        *error = reason;
        return false;
    };
    auto runOne = [&](const QString &uid) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            bool retry = false;
            QString reason;
            if (!Step(uid, &retry, &reason))
                return stop(reason);
            if (!retry)
                return true;
        }
        return stop(QStringLiteral("上传失败：服务器上的项目一再被同时改动（HTTP 412）"));
    };
    for (const QString &uid : uids)
        if (!runOne(uid))
            return false;
    // Conflict copies: a UID of their own, fixed by their content, so a run repeated after a
    // failure finds the copy it made before.
    for (const SyncFields &loser : std::as_const(m_copies)) {
        QByteArray seed = m_map.Name().toUtf8();
        for (auto it = loser.cbegin(); it != loser.cend(); ++it)
            seed += '\x1f' + it.key().toUtf8() + '=' + it.value().toUtf8();
        const QString uid = QStringLiteral("conflict-") +
                            QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
        if (m_next.entries.contains(uid))
            continue;
        // A new item, made now: its own creation time keeps it apart from the original.
        SyncFields copy = loser;
        const QString title = m_map.TitleField();
        copy[title] = loser.value(title) + QStringLiteral("（冲突副本）");
        if (m_map.kind() == ItemMapping::Todo)
            copy[QStringLiteral("created")] = SyncTimeText(QDateTime::currentDateTime());
        else // kept to read, not to ring a second time
            copy[QStringLiteral("enabled")] = QStringLiteral("0");
        SyncEntry e;
        e.uid = uid;
        e.href = HrefFor(uid);
        e.base = copy;
        e.pending = true;
        e.key = m_store.Add(copy);
        m_local.insert(e.key, copy);
        m_next.entries.insert(uid, e);
        if (!runOne(uid))
            return false;
    }

    m_next.token = m_counts->sent + m_counts->deletedThere > sentBefore ? SettledToken(token) : token;
    if (!m_store.Changed()) {
        if (!m_next.Save(stateFile, error))
            return false;
        return true;
    }
    QByteArray bytes;
    QHash<QString, QString> keys;
    if (!m_store.Prepare(&bytes, &keys, error))
        return stop(*error);
    for (SyncEntry &e : m_next.entries)
        e.key = keys.value(e.key, e.key);
    // The state goes first, marked with the file as it is now; the run after a kill here
    // tells by the file whether the write below happened.
    const QString nextFile = stateFile.chopped(5) + QStringLiteral(".next.json");
    m_next.before = FileSha(m_store.FileName());
    if (!m_next.Save(nextFile, error))
        return stop(*error);
    if (!m_store.Commit(bytes, error)) {
        QFile::remove(nextFile);
        return stop(*error);
    }
    m_next.before.clear();
    if (!m_next.Save(stateFile, error))
        return false;
    QFile::remove(nextFile);
    return true;
}

// A state written just before the local file, left by a kill: kept when the file was
// written, dropped when not.
void RollForward(const QString &stateFile, const QString &localFile)
{
    const QString nextFile = stateFile.chopped(5) + QStringLiteral(".next.json");
    if (!QFile::exists(nextFile))
        return;
    SyncState next;
    QString error;
    if (next.Load(nextFile, &error) && FileSha(localFile) != next.before) {
        next.before.clear();
        if (!next.Save(stateFile, &error))
            return;
    }
    QFile::remove(nextFile);
}

} // namespace

SyncEngine::SyncEngine(const QString &dataDir, CalDavClient &client, const QUrl &server) :
    m_dataDir(dataDir.endsWith(QLatin1Char('/')) ? dataDir : dataDir + QLatin1Char('/')), m_client(client),
    m_server(server)
{}

bool SyncEngine::SyncKind(ItemMapping::Kind kind, const QUrl &home, const QList<DavCalendar> &calendars,
                          SyncCounts *counts, QString *error)
{
    const ItemMapping map(kind);
    const QString stateFile = m_dataDir + QStringLiteral("Data/Sync/") + map.Name() + QStringLiteral(".json");
    std::unique_ptr<LocalStore> store;
    if (kind == ItemMapping::Todo)
        store = std::make_unique<TodoLocalStore>(m_dataDir + QStringLiteral("Data/Todo.dat"));
    else if (kind == ItemMapping::Memo)
        store = std::make_unique<MemoLocalStore>(m_dataDir + QStringLiteral("Data/Memo.dat"));
    else
        store = std::make_unique<ReminderLocalStore>(m_dataDir + QStringLiteral("Data/Task.dat"));
    RollForward(stateFile, store->FileName());

    // The calendar of this kind: the one the user chose, else the one used last time, else ours
    // under the home, made when missing.
    SyncState last;
    QString unused;
    last.Load(stateFile, &unused);
    const QUrl own = home.resolved(QUrl(map.CalendarSegment()));
    QUrl calendar;
    const QString chosen = m_chosen.value(kind);
    if (!chosen.isEmpty()) {
        for (const DavCalendar &c : calendars)
            if (PathOf(c.url) == PathOf(home.resolved(QUrl(chosen))))
                calendar = c.url;
        if (calendar.isEmpty()) {
            *error = QStringLiteral("所选的日历 %1 在服务器上不存在").arg(chosen);
            return false;
        }
        // The last synced copies belong to the calendar left: this one starts as a first sync.
        if (!last.calendar.isEmpty() && PathOf(QUrl(last.calendar)) != PathOf(calendar))
            QFile::remove(stateFile);
    }
    if (calendar.isEmpty())
        for (const DavCalendar &c : calendars)
            if (PathOf(c.url) == PathOf(QUrl(last.calendar)) && !last.calendar.isEmpty())
                calendar = c.url;
    if (calendar.isEmpty())
        for (const DavCalendar &c : calendars)
            if (PathOf(c.url) == PathOf(own))
                calendar = c.url;
    if (calendar.isEmpty()) {
        if (!m_client.MakeCalendar(own, map.CalendarName(), map.Component(), error))
            return false;
        calendar = own;
    }
    KindSync run(m_client, map, *store, calendar, counts);
    return run.Run(stateFile, m_server.toString(), error);
}

bool SyncEngine::Run(SyncCounts *counts, QString *error)
{
    QDir().mkpath(m_dataDir + QStringLiteral("Data/Sync"));
    QUrl home;
    QList<DavCalendar> calendars;
    bool ok = m_client.Discover(&home, error) && m_client.Calendars(home, &calendars, error);
    // What the kinds that finished brought in stays, even when a later one fails.
    bool keptHere = false;
    for (ItemMapping::Kind kind : {ItemMapping::Todo, ItemMapping::Memo, ItemMapping::Reminder}) {
        if (!ok)
            break;
        const int before = counts->received + counts->deletedHere + counts->conflicts;
        ok = SyncKind(kind, home, calendars, counts, error);
        keptHere = keptHere || (ok && counts->received + counts->deletedHere + counts->conflicts != before);
    }
    if (!ok)
        *error = keptHere ? QStringLiteral("同步失败：%1。此前已同步的部分已保存").arg(*error)
                          : QStringLiteral("同步失败：%1。本地文件未改动").arg(*error);
    return ok;
}

QString SyncEngine::Summary(const SyncCounts &c)
{
    QString text = QStringLiteral("同步完成：上传 %1 项，下载 %2 项，删除本地 %3 项、服务器 %4 项")
                       .arg(c.sent)
                       .arg(c.received)
                       .arg(c.deletedHere)
                       .arg(c.deletedThere);
    if (c.conflicts)
        text += QStringLiteral("，冲突 %1 项（另一方的内容留作“冲突副本”）").arg(c.conflicts);
    if (c.skipped)
        text += QStringLiteral("，跳过服务器上 %1 项（本机无法表示，原样保留）").arg(c.skipped);
    return text;
}
