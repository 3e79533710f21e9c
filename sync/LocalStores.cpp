#include "sync/LocalStores.h"

#include "calendar/CalendarStore.h"
#include "core/Common.h"
#include "core/Globals.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

const QString kMemoSection = QStringLiteral("Memo");

// A date value as the fields write it, to the nearest second; "" for none.
QString TimeOfValue(double value)
{
    // A value of 0 means no date, so the field is the empty string rather than a time.
    if (value == 0)
        return {};
    const qint64 ms = QDateTimeOfValue(value).toMSecsSinceEpoch();
    // Rounds to the nearest second, not down: ms ending in 1499 gives (1499+500)/1000*1000, which
    // drops to the whole second, and 1500 gives 2000, which moves to the next.
    return SyncTimeText(QDateTime::fromMSecsSinceEpoch((ms + 500) / 1000 * 1000));
}

double ValueOfTime(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Exactly ten characters is the date-only "yyyy-MM-dd" form, the form FieldsOf writes for a
    // due value with no fraction; longer text is read as a local date and time.
    if (text.size() == 10)
        return DateValueOf(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
    const QDateTime t = SyncTimeOf(text);
    // Text that does not parse gives 0, the same as no date.
    return t.isValid() ? DateValueOf(t) : 0;
}

QList<QString> KeysOf(const TodoList &items)
{
    QList<QString> keys;
    QHash<QString, int> seen;
    for (const TodoItem &t : items) {
        const QString created = QString::number(t.CreationDate, 'g', 17);
        keys.append(created + QLatin1Char('#') + QString::number(seen[created]++));
    }
    return keys;
}

} // namespace

QDateTime LocalStore::Modified() const { return QFileInfo(FileName()).lastModified(); }

// On failure `error` is written, so callers must pass a non-null pointer.
bool LocalStore::Commit(const QByteArray &bytes, QString *error)
{
    if (WriteFileAtomic(FileName(), bytes))
        return true;
    *error = QStringLiteral("无法写入 %1").arg(FileName());
    return false;
}

// ---- todo ----

SyncFields TodoLocalStore::FieldsOf(const TodoItem &t)
{
    QString due;
    // A due value with no fraction is a whole day and is written as a date; any fraction means a
    // time of day, written to the second.
    if (t.DueDate != 0)
        due = t.DueDate == std::floor(t.DueDate) ? QDateOfValue(t.DueDate).toString(QStringLiteral("yyyy-MM-dd"))
                                                 : TimeOfValue(t.DueDate);
    return {{QStringLiteral("subject"), t.Subject},
            {QStringLiteral("notes"), QString(t.Notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
            {QStringLiteral("priority"), QString::number(t.Priority)},
            {QStringLiteral("due"), due},
            {QStringLiteral("done"), t.Complete ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("percent"), QString::number(t.Completion)},
            {QStringLiteral("completed"), TimeOfValue(t.CompletionDate)},
            {QStringLiteral("created"), TimeOfValue(t.CreationDate)}};
}

void TodoLocalStore::Apply(const SyncFields &f, TodoItem &t)
{
    // Compares each incoming field with the item's current fields, so only fields that really
    // changed are converted and stored.
    const SyncFields now = FieldsOf(t);
    auto changed = [&](const char *k) { return now.value(QLatin1String(k)) != f.value(QLatin1String(k)); };
    // Only what differs is written, so a value the fields round (a creation time's
    // milliseconds) stays as it was.
    if (changed("subject"))
        t.Subject = f.value(QStringLiteral("subject"));
    if (changed("notes"))
        t.Notes = f.value(QStringLiteral("notes"));
    if (changed("priority"))
        t.Priority = qBound<int>(tpLowest, f.value(QStringLiteral("priority")).toInt(), tpHighest);
    if (changed("due"))
        t.DueDate = ValueOfTime(f.value(QStringLiteral("due")));
    if (changed("done")) {
        t.Complete = f.value(QStringLiteral("done")) == QLatin1String("1");
        // Marking done sets the completed status. Unmarking resets the status only if it was
        // completed; any other status the item had is kept.
        t.Status = t.Complete ? tsCompleted : (t.Status == tsCompleted ? tsNotStarted : t.Status);
    }
    if (changed("percent"))
        t.Completion = qBound(0, f.value(QStringLiteral("percent")).toInt(), 100);
    if (changed("completed"))
        t.CompletionDate = ValueOfTime(f.value(QStringLiteral("completed")));
    if (changed("created"))
        t.CreationDate = ValueOfTime(f.value(QStringLiteral("created")));
}

bool TodoLocalStore::Load(QString *error)
{
    // All state is reset first, so Load can be called again to start a new pass.
    m_rows.clear();
    m_changed = false;
    QFile f(m_file);
    m_read.clear();
    // A missing file is not an error: it loads as an empty list. An empty file is not decoded
    // either.
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取待办文件 %1").arg(m_file);
            return false;
        }
        // The raw bytes are kept so that Prepare can tell whether another writer has changed the
        // file since.
        m_read = f.readAll();
    }
    QString reason;
    // m_readItems is the common base that Prepare passes to MergeTodo.
    m_readItems.clear();
    if (!m_read.isEmpty() && !DecodeTodo(m_read, m_readItems, &reason)) {
        *error = QStringLiteral("待办文件已损坏（%1），未同步").arg(reason);
        return false;
    }
    const QList<QString> keys = KeysOf(m_readItems);
    for (qsizetype i = 0; i < m_readItems.size(); ++i)
        m_rows.append({m_readItems[i], keys[i], false});
    return true;
}

QList<QPair<QString, SyncFields>> TodoLocalStore::Items() const
{
    QList<QPair<QString, SyncFields>> out;
    for (const Row &r : m_rows)
        if (!r.removed)
            out.append({r.key, FieldsOf(r.item)});
    return out;
}

QString TodoLocalStore::Update(const QString &key, const SyncFields &fields)
{
    // A key that matches no live row does nothing, and the same key is still returned.
    for (Row &r : m_rows)
        if (r.key == key && !r.removed) {
            Apply(fields, r.item);
            m_changed = true;
        }
    return key;
}

void TodoLocalStore::Remove(const QString &key)
{
    for (Row &r : m_rows)
        if (r.key == key && !r.removed) {
            // The row is only flagged, so the keys of other rows and their order stay as they are
            // until Prepare.
            r.removed = true;
            m_changed = true;
        }
}

QString TodoLocalStore::Add(const SyncFields &fields)
{
    Row r;
    Apply(fields, r.item);
    // An item that arrives without a creation time gets the current time, because that time is
    // what its key is built from.
    if (r.item.CreationDate == 0)
        r.item.CreationDate = DateValueOf(QDateTime::currentDateTime());
    // Items are known by their creation time: a millisecond apart keeps two made in one
    // second elsewhere from sharing it (their whole-second text stays the same).
    for (bool taken = true; taken;) {
        taken = false;
        for (const Row &other : std::as_const(m_rows))
            if (!other.removed && other.item.CreationDate == r.item.CreationDate) {
                // Values are in days, so 1/86400000 is one millisecond; the loop repeats until no
                // live row has the same value. For example, an add colliding with two existing
                // values v and v+1ms ends at v+2ms.
                r.item.CreationDate += 1.0 / 86400000.0;
                taken = true;
                break;
            }
    }
    // "new#n" is a temporary key; Prepare reports the creation-time key it ends up with.
    r.key = QStringLiteral("new#") + QString::number(m_added++);
    m_rows.append(r);
    m_changed = true;
    return r.key;
}

bool TodoLocalStore::Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error)
{
    TodoList mine;
    QList<QString> mineKeys;
    // mine and mineKeys are built in step, so index i in one matches index i in the other.
    for (const Row &r : m_rows)
        if (!r.removed) {
            mine.append(r.item);
            mineKeys.append(r.key);
        }
    // Another writer may have saved since the file was read: fold its changes in.
    QByteArray now;
    QFile f(m_file);
    if (f.open(QIODevice::ReadOnly))
        now = f.readAll();
    TodoList out = mine;
    // fromMine maps each output position to an index in mine. It is the identity when the file is
    // unchanged; MergeTodo rewrites it when it merges, and negative entries mark items that did
    // not come from mine.
    QList<int> fromMine;
    for (int i = 0; i < mine.size(); ++i)
        fromMine.append(i);
    // Merges three ways only when the bytes on disk differ from those read at Load; otherwise the
    // local list is written as it is.
    if (now != m_read) {
        TodoList theirs;
        QString reason;
        if (!now.isEmpty() && !DecodeTodo(now, theirs, &reason)) {
            *error = QStringLiteral("待办文件已损坏（%1），未同步").arg(reason);
            return false;
        }
        out = MergeTodo(m_readItems, mine, theirs, &fromMine);
    }
    if (!EncodeTodo(out, *bytes, error))
        return false;
    // Keys are rebuilt from the final order and values, so a pending "new#0" or a shifted "#1"
    // index is reported to the sync under the key the next Load will produce.
    const QList<QString> finalKeys = KeysOf(out);
    keys->clear();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (fromMine[i] >= 0)
            keys->insert(mineKeys[fromMine[i]], finalKeys[i]);
    return true;
}

// ---- memos ----

bool MemoLocalStore::Load(QString *error)
{
    m_items.clear();
    m_rawKeys.clear();
    m_changes.clear();
    m_changed = false;
    IniFile ini;
    QString reason;
    // Only the Bad status aborts; any other load status is used as whatever the IniFile holds.
    if (ini.Load(m_file, &reason) == IniFile::LoadStatus::Bad) {
        *error = QStringLiteral("备注文件已损坏（%1），未同步").arg(reason);
        return false;
    }
    for (const QString &raw : ini.Keys(kMemoSection)) {
        QDate day;
        // Raw keys are parsed into days and normalised to "yyyy-MM-dd"; when two raw keys give the
        // same day, only the first one is used.
        if (!TryStrToDateFixed(raw, day) || m_rawKeys.contains(day.toString(QStringLiteral("yyyy-MM-dd"))))
            continue;
        const QString key = day.toString(QStringLiteral("yyyy-MM-dd"));
        // The raw spelling is remembered even for a blank memo, so Prepare writes or deletes under
        // the key the file already has.
        m_rawKeys.insert(key, raw);
        const QString text = HexToMemo(ini.Value(kMemoSection, raw)).join(QLatin1Char('\n'));
        // A memo of only whitespace is not reported as an item.
        if (text.trimmed().isEmpty())
            continue;
        m_items.append({key, {{QStringLiteral("date"), key}, {QStringLiteral("text"), text}}});
    }
    return true;
}

QList<QPair<QString, SyncFields>> MemoLocalStore::Items() const
{
    QList<QPair<QString, SyncFields>> out;
    for (const auto &item : m_items) {
        // A pending change overrides the loaded text, and an empty change hides the memo as
        // removed.
        const auto change = m_changes.constFind(item.first);
        if (change == m_changes.cend())
            out.append(item);
        else if (!change->isEmpty())
            out.append({item.first, {{QStringLiteral("date"), item.first}, {QStringLiteral("text"), *change}}});
    }
    return out;
}

QString MemoLocalStore::Update(const QString &key, const SyncFields &fields)
{
    // A memo's day is its key: a server item moved to another day is a removal and an addition.
    const QString day = fields.value(QStringLiteral("date"));
    // For example, key A with a date field of B removes day A and records day B, and returns B as
    // the new key.
    if (day != key) {
        Remove(key);
        return Add(fields);
    }
    m_changes.insert(key, fields.value(QStringLiteral("text")));
    m_changed = true;
    return key;
}

void MemoLocalStore::Remove(const QString &key)
{
    // An empty text is the removal marker that Items and Prepare both look for.
    m_changes.insert(key, QString());
    m_changed = true;
}

QString MemoLocalStore::Add(const SyncFields &fields)
{
    // The day is the key, so adding a day that already has a memo replaces its text.
    const QString day = fields.value(QStringLiteral("date"));
    m_changes.insert(day, fields.value(QStringLiteral("text")));
    m_changed = true;
    return day;
}

bool MemoLocalStore::Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error)
{
    // Read again: the program may have saved another day's memo meanwhile; only the days
    // changed here are written.
    IniFile ini;
    QString reason;
    if (ini.Load(m_file, &reason) == IniFile::LoadStatus::Bad) {
        *error = QStringLiteral("备注文件已损坏（%1），未同步").arg(reason);
        return false;
    }
    keys->clear();
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        // Uses the file's own spelling of the day when Load saw one, and the normalised day
        // otherwise.
        const QString raw = m_rawKeys.value(it.key(), it.key());
        // Whitespace-only text deletes the key, matching Load, which skips such memos.
        if (it.value().trimmed().isEmpty())
            ini.DeleteKey(kMemoSection, raw);
        else
            ini.SetValue(kMemoSection, raw, MemoTextToHex(it.value()));
        // Day keys never change on writing, so each maps to itself.
        keys->insert(it.key(), it.key());
    }
    *bytes = ini.ToBytes();
    return true;
}

// ---- reminders ----

namespace {

// Live tasks are stored under kUsing; kDeleted holds the recycle bin that Prepare moves tasks
// removed elsewhere into.
const QString kUsing = QStringLiteral("Using");
const QString kDeleted = QStringLiteral("Deled");

// Parameters that are not options: this machine's run state, what is derived, the schedule
// (fields of their own), the text, and secrets.
bool IsOption(int i)
{
    // Every parameter index not in this set counts as an option and travels in the options field.
    static const QSet<int> other = {
        TP::ScheduleText,  TP::LastRun,      TP::NextRun,     TP::State,         TP::ScheduleKind,   TP::SchedA,
        TP::SchedB,        TP::ReminderText, TP::IDCopy,      TP::ReminderShown, TP::ReminderHidden, TP::SchedC,
        TP::WindowStart,   TP::WindowEnd,    TP::NoEnd,       TP::StartPending,  TP::Lunar,          TP::MailPassword,
        TP::RanAtShutdown, TP::DialPassword, TP::ScratchList, TP::RanAtBoot,     TP::LunarLeap,      TP::DayFilter};
    return !other.contains(i);
}

TaskItem NewReminder()
{
    TaskItem t;
    SetNewTaskDefaults(t);
    // A new task is set up as a reminder that has never run and is started.
    t.P(TP::ActionCode) = QStringLiteral("0");
    t.P(TP::ActionGroup) = t.P(TP::ActionName) = QStringLiteral("提醒");
    t.P(TP::LastRun) = TaskWords::NeverRun;
    t.P(TP::State) = TaskWords::Started;
    return t;
}

QString OptionsOf(const TaskItem &t)
{
    QJsonObject o;
    // Produces a compact JSON object keyed by the decimal parameter index; empty parameters are
    // left out. For example, an option at index 5 holding "x" gives {"5":"x"}.
    for (int i = 0; i < TP::Count; ++i)
        if (IsOption(i) && !t.P(i).isEmpty())
            o.insert(QString::number(i), t.P(i));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Writes the fields that differ into the task; a changed schedule gets its text and next run
// from the task rules, as the task editor's do.
void ApplyReminder(const SyncFields &f, TaskItem &t, TaskStore &rules)
{
    const SyncFields now = ReminderLocalStore::FieldsOf(t);
    auto changed = [&](const char *k) { return now.value(QLatin1String(k)) != f.value(QLatin1String(k)); };
    if (changed("name"))
        t.Name = f.value(QStringLiteral("name"));
    if (changed("text"))
        t.P(TP::ReminderText) =
            f.value(QStringLiteral("text")).isEmpty() ? QString() : MemoTextToHex(f.value(QStringLiteral("text")));
    if (changed("options")) {
        // Every option parameter is overwritten from the JSON, so one missing from the text is
        // cleared. Text that is not a JSON object clears them all.
        const QJsonObject o = QJsonDocument::fromJson(f.value(QStringLiteral("options")).toUtf8()).object();
        for (int i = 0; i < TP::Count; ++i)
            if (IsOption(i))
                t.P(i) = o.value(QString::number(i)).toString();
    }
    bool schedule = false;
    // A change in any one schedule field rebuilds the whole schedule from all the incoming fields.
    for (const char *k : {"kind", "lunar", "a", "b", "c", "leap", "days", "start", "end", "noend"})
        schedule = schedule || changed(k);
    if (schedule) {
        ScheduleInput in;
        in.Kind = TaskInt(f.value(QStringLiteral("kind")), 6);
        in.A = f.value(QStringLiteral("a"));
        in.B = f.value(QStringLiteral("b"));
        in.C = f.value(QStringLiteral("c"));
        in.Lunar = TaskFlag(f.value(QStringLiteral("lunar")));
        // Week days come from the '|'-separated parts of A after the first, kept only when they
        // are 1 to 7. For example, "x|1|3|9" gives days 1 and 3.
        for (const QString &d : in.A.split(QLatin1Char('|')).mid(1))
            if (const int n = TaskInt(d, 0); n >= 1 && n <= 7)
                in.WeekDays.append(n);
        in.WindowStart = f.value(QStringLiteral("start"));
        in.WindowEnd = f.value(QStringLiteral("end"));
        // Only "0" means the window has an end; an empty value counts as no end.
        in.NoEnd = f.value(QStringLiteral("noend")) != QLatin1String("0");
        // Kind, leap and day filter are stored before ApplySchedule runs, so it sees them.
        t.P(TP::ScheduleKind) = QString::number(in.Kind);
        t.P(TP::LunarLeap) = f.value(QStringLiteral("leap"));
        t.P(TP::DayFilter) = f.value(QStringLiteral("days"));
        rules.ApplySchedule(in, t);
        // After ApplySchedule, kind, lunar and c are stored again as the exact field text, so the
        // file holds the same text as on the machine that sent it.
        t.P(TP::ScheduleKind) = f.value(QStringLiteral("kind"));
        t.P(TP::Lunar) = f.value(QStringLiteral("lunar"));
        t.P(TP::SchedC) = f.value(QStringLiteral("c"));
    }
    // Any value other than "0" counts as enabled. The next run is computed only when the reminder
    // is enabled and its schedule or enabled state changed; a disabled reminder is stopped.
    const bool enabled = f.value(QStringLiteral("enabled")) != QLatin1String("0");
    if (enabled && (schedule || changed("enabled"))) {
        t.P(TP::State) = TaskWords::Started;
        rules.ComputeNextRun(t);
    } else if (!enabled) {
        t.P(TP::State) = TaskWords::Stopped;
    }
    t.P(TP::ScratchList) = QStringLiteral("-1");
    t.SyncDisplay();
}

// The task file as it is now (empty when missing); false, with the reason, when it cannot be used.
bool ReadTaskDocument(const QString &fileName, TaskDocument *doc, QString *error)
{
    QFile f(fileName);
    QByteArray bytes;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取任务文件 %1").arg(fileName);
            return false;
        }
        bytes = f.readAll();
    }
    QString reason;
    // A missing or whitespace-only file leaves `doc` as constructed and still succeeds.
    if (!bytes.trimmed().isEmpty() && !doc->Parse(bytes, &reason)) {
        *error = QStringLiteral("任务文件已损坏（%1），未同步").arg(reason);
        return false;
    }
    return true;
}

} // namespace

bool ReminderLocalStore::Syncs(const TaskItem &t)
{
    const int kind = TaskInt(t.P(TP::ScheduleKind), -1);
    // Only reminder tasks with an ID and a schedule kind from 2 to 6 take part in the sync; all
    // other tasks are never touched.
    return !t.ID.isEmpty() && ActionOf(t) == acReminder && kind >= 2 && kind <= 6;
}

SyncFields ReminderLocalStore::FieldsOf(const TaskItem &t)
{
    // The schedule's values as the file stores them, so another machine stores the same.
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return {{QStringLiteral("name"), t.Name},
            {QStringLiteral("text"), HexToMemo(t.P(TP::ReminderText)).join(QLatin1Char('\n'))},
            {QStringLiteral("kind"), t.P(TP::ScheduleKind)},
            {QStringLiteral("lunar"), t.P(TP::Lunar)},
            {QStringLiteral("a"), t.P(TP::SchedA)},
            {QStringLiteral("b"), t.P(TP::SchedB)},
            {QStringLiteral("c"), t.P(TP::SchedC)},
            {QStringLiteral("leap"), t.P(TP::LunarLeap)},
            {QStringLiteral("days"), t.P(TP::DayFilter)},
            {QStringLiteral("start"), t.P(TP::WindowStart)},
            {QStringLiteral("end"), t.P(TP::WindowEnd)},
            {QStringLiteral("noend"), flag(TaskFlag(t.P(TP::NoEnd)))},
            {QStringLiteral("enabled"), flag(t.P(TP::State) != TaskWords::Stopped)},
            {QStringLiteral("options"), OptionsOf(t)}};
}

QString ReminderLocalStore::DefaultOptions() { return OptionsOf(NewReminder()); }

bool ReminderLocalStore::Load(QString *error)
{
    m_items.clear();
    m_updates.clear();
    m_removed.clear();
    m_added.clear();
    m_changed = false;
    TaskDocument doc;
    if (!ReadTaskDocument(m_file, &doc, error))
        return false;
    // Only the kUsing section is read; with no such section there are no items.
    if (const TaskNode *in = doc.FindSection(kUsing))
        for (const TaskNode &n : in->Children) {
            const TaskItem t = TaskFromText(n.Name, n.Text);
            // A schedule without a time to start at (a week without days) has no event to be.
            if (Syncs(t) && ItemMapping::CanWriteReminder(FieldsOf(t)))
                m_items.append({t.ID, FieldsOf(t)});
        }
    return true;
}

QList<QPair<QString, SyncFields>> ReminderLocalStore::Items() const
{
    QList<QPair<QString, SyncFields>> out;
    for (const auto &item : m_items)
        if (!m_removed.contains(item.first))
            out.append({item.first, m_updates.value(item.first, item.second)});
    // Pending adds come after the loaded items. Updates replace loaded fields, and removed keys
    // are hidden.
    return out + m_added;
}

QString ReminderLocalStore::Update(const QString &key, const SyncFields &fields)
{
    // An update to a key that is still a pending add replaces that add's fields, so Prepare
    // creates the task with the latest fields instead of looking for a node.
    for (auto &added : m_added)
        if (added.first == key) {
            added.second = fields;
            m_changed = true;
            return key;
        }
    m_updates.insert(key, fields);
    m_changed = true;
    return key;
}

void ReminderLocalStore::Remove(const QString &key)
{
    m_removed.insert(key);
    m_changed = true;
}

QString ReminderLocalStore::Add(const SyncFields &fields)
{
    // The new GUID becomes both the task's ID and the sync key.
    const QString id = NewGuidString();
    m_added.append({id, fields});
    m_changed = true;
    return id;
}

bool ReminderLocalStore::Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error)
{
    // Read again and change only the tasks synced here, as the program's own saves do: the
    // running program may have saved other tasks meanwhile.
    TaskDocument doc;
    if (!ReadTaskDocument(m_file, &doc, error))
        return false;
    // The task rules save as they compute: into a scratch file, never the real one.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = QStringLiteral("无法建立临时文件夹");
        return false;
    }
    TaskStore rules;
    // The rules write to files in a temporary folder that is deleted when `scratch` goes out of
    // scope, after the rules are done.
    rules.SetFiles(scratch.path() + QStringLiteral("/Task.dat"), scratch.path() + QStringLiteral("/Tasks.dat"));
    rules.ModuleEnabled = [] { return true; };
    TaskNode &in = doc.Section(kUsing);
    QList<TaskNode> binned;
    keys->clear();
    // Every updated key is reported, mapping to itself, even when it is skipped as removed or no
    // longer found.
    for (auto it = m_updates.cbegin(); it != m_updates.cend(); ++it) {
        keys->insert(it.key(), it.key());
        // A removal recorded in the same pass wins over an update.
        if (m_removed.contains(it.key()))
            continue;
        // A task deleted here meanwhile stays deleted; the next run sends the deletion.
        if (TaskNode *n = in.Find(it.key())) {
            TaskItem t = TaskFromText(n->Name, n->Text);
            ApplyReminder(it.value(), t, rules);
            n->Text = BuildTaskText(t);
        }
    }
    for (const QString &id : m_removed) {
        keys->insert(id, id);
        // Deleted on another machine: into the recycle bin, where the user can still get it back.
        if (const TaskNode *n = in.Find(id)) {
            // The text is copied before the node is removed from `in`.
            binned.append(TaskNode{id, n->Text, {}});
            in.Remove(id);
        }
    }
    for (const auto &added : std::as_const(m_added)) {
        keys->insert(added.first, added.first);
        TaskItem t = NewReminder();
        t.ID = added.first;
        // The ID is also copied into the IDCopy parameter, which IsOption leaves out of the
        // options.
        t.P(TP::IDCopy) = t.ID;
        ApplyReminder(added.second, t, rules);
        in.Children.append(TaskNode{t.ID, BuildTaskText(t), {}});
    }
    // Last: adding the section may move the one `in` refers to.
    if (!binned.isEmpty())
        doc.Section(kDeleted).Children.append(binned);
    *bytes = doc.Serialize();
    return true;
}
