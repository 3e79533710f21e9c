// How a local item becomes a CalDAV item and back: todo items as VTODO, day memos as all-day
// VEVENTs, reminder tasks as VEVENTs with an alarm, each kind in a calendar of its own. An item
// is a set of named text fields, the same on both sides, so the sync compares and merges field
// by field.
//
// Todo fields: subject, notes, priority (0-4 as the todo list stores it), due ("" /
// "yyyy-MM-dd" / "yyyy-MM-ddTHH:mm:ss" local), done ("0"/"1"), percent, completed and created
// (local "yyyy-MM-ddTHH:mm:ss"). Memo fields: date ("yyyy-MM-dd"), text (lines joined by "\n").
// Reminder fields: name, text, the schedule as the task file stores it (kind 2-6, lunar, a, b,
// c, leap, days, start, end, noend), enabled ("1"/"0") and options (the reminder's other
// parameters; see ReminderLocalStore).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

using SyncFields = QMap<QString, QString>;

class ItemMapping
{
public:
    enum Kind { Todo, Memo, Reminder };
    explicit ItemMapping(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // The state file's name and the calendar's path segment and shown name.
    QString Name() const
    {
        return m_kind == Todo   ? QStringLiteral("todo")
               : m_kind == Memo ? QStringLiteral("memo")
                                : QStringLiteral("reminder");
    }
    QString Component() const { return m_kind == Todo ? QStringLiteral("VTODO") : QStringLiteral("VEVENT"); }
    QString CalendarSegment() const { return QStringLiteral("horalune-") + Name() + QLatin1Char('/'); }
    QString CalendarName() const
    {
        return m_kind == Todo   ? QStringLiteral("Horalune 待办")
               : m_kind == Memo ? QStringLiteral("Horalune 备注")
                                : QStringLiteral("Horalune 提醒");
    }
    // The field a conflict copy's title is marked in.
    QString TitleField() const { return m_kind == Reminder ? QStringLiteral("name") : QStringLiteral("subject"); }
    QStringList FieldNames() const;

    // The UID and fields of a server item, and when it was last changed (invalid when it
    // does not say). False when the body holds no item of this kind; false with `skip` set for
    // an item the local store cannot hold (a reminder on a rule no task schedule has), which
    // stays on the server untouched.
    bool Read(const QByteArray &ics, QString *uid, SyncFields *fields, QDateTime *modified = nullptr,
              bool *skip = nullptr) const;
    // The body to send: `ics` (the server's copy) with only the fields that differ written
    // over, every other property kept; a new body when `ics` is empty.
    // `modified` (when valid) is the LAST-MODIFIED written: when the change was made, which a
    // conflict on another machine compares with its own.
    QByteArray Write(const QByteArray &ics, const QString &uid, const SyncFields &fields,
                     const QDateTime &modified = QDateTime()) const;

    // Whether a reminder's schedule gives an event other clients can read (a time to start at).
    static bool CanWriteReminder(const SyncFields &fields);

    // The UID of a new item. A day's memo has one fixed per day, so two machines that set the
    // same day's memo meet on one server item instead of making two.
    QString NewUid(const SyncFields &fields) const;

private:
    Kind m_kind;
};

// Texts of a time for the fields: local wall time, to the second.
QString SyncTimeText(const QDateTime &local);
QDateTime SyncTimeOf(const QString &text);
