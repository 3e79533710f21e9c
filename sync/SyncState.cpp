/*
 * Keeps the sync record of one kind in a versioned JSON file: the server, the calendar, the token,
 * the optional "before" value, and one entry per UID holding its href, ETag, key, base fields, ICS
 * text and pending flag. ToJson and FromJson convert between the record and JSON, and Load and
 * Save wrap them with file access. A missing file counts as an empty record.
 */
#include "sync/SyncState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// Items are sorted by UID, so the same state always writes the same bytes.
QByteArray SyncState::ToJson() const
{
    QJsonArray items;
    QStringList uids = entries.keys();
    uids.sort(); // a stable file for a stable state
    for (const QString &uid : uids) {
        const SyncEntry &e = entries[uid];
        QJsonObject base;
        for (auto it = e.base.cbegin(); it != e.base.cend(); ++it)
            base.insert(it.key(), it.value());
        // The ICS bytes are stored as a UTF-8 JSON string, and FromJson turns them back with
        // toUtf8.
        QJsonObject o{{QStringLiteral("uid"), e.uid},   {QStringLiteral("href"), e.href},
                      {QStringLiteral("etag"), e.etag}, {QStringLiteral("key"), e.key},
                      {QStringLiteral("base"), base},   {QStringLiteral("ics"), QString::fromUtf8(e.ics)}};
        // "pending" is written only when true, and "before" only when non-empty; on reading, a
        // missing key gives false or an empty string.
        if (e.pending)
            o.insert(QStringLiteral("pending"), true);
        items.append(o);
    }
    QJsonObject root{{QStringLiteral("version"), 1},
                     {QStringLiteral("server"), server},
                     {QStringLiteral("calendar"), calendar},
                     {QStringLiteral("token"), token},
                     {QStringLiteral("items"), items}};
    if (!before.isEmpty())
        root.insert(QStringLiteral("before"), before);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool SyncState::FromJson(const QByteArray &json, QString *error)
{
    *this = {};
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject() ||
        doc.object().value(QStringLiteral("version")).toInt() != 1) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("格式不对");
        return false;
    }
    const QJsonObject root = doc.object();
    server = root.value(QStringLiteral("server")).toString();
    calendar = root.value(QStringLiteral("calendar")).toString();
    token = root.value(QStringLiteral("token")).toString();
    before = root.value(QStringLiteral("before")).toString();
    for (const QJsonValue &v : root.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = v.toObject();
        SyncEntry e;
        e.uid = o.value(QStringLiteral("uid")).toString();
        e.href = o.value(QStringLiteral("href")).toString();
        e.etag = o.value(QStringLiteral("etag")).toString();
        e.key = o.value(QStringLiteral("key")).toString();
        e.ics = o.value(QStringLiteral("ics")).toString().toUtf8();
        e.pending = o.value(QStringLiteral("pending")).toBool();
        const QJsonObject base = o.value(QStringLiteral("base")).toObject();
        // Base values are read with toString, so a non-string value becomes an empty string.
        for (auto it = base.begin(); it != base.end(); ++it)
            e.base.insert(it.key(), it.value().toString());
        // A single item without a UID or href rejects the whole file and drops every entry already
        // read.
        if (e.uid.isEmpty() || e.href.isEmpty()) {
            if (error)
                *error = QStringLiteral("缺少 UID 或地址");
            *this = {};
            return false;
        }
        // If a UID repeats, the later item replaces the earlier one.
        entries.insert(e.uid, e);
    }
    return true;
}

bool SyncState::Load(const QString &fileName, QString *error)
{
    *this = {};
    QFile f(fileName);
    // No file means nothing has been synced yet: an empty record, success, and `error` is left
    // untouched.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取同步记录 %1").arg(fileName);
        return false;
    }
    QString reason;
    if (!FromJson(f.readAll(), &reason)) {
        if (error)
            *error = QStringLiteral("同步记录 %1 已损坏（%2）").arg(fileName, reason);
        return false;
    }
    return true;
}

bool SyncState::Save(const QString &fileName, QString *error) const
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous record
    // intact.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToJson()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入同步记录 %1").arg(fileName);
        return false;
    }
    return true;
}
