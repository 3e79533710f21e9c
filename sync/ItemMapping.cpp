#include "sync/ItemMapping.h"

#include "calendar/LunarCalendar.h"
#include "core/Common.h"
#include "sync/LocalStores.h"
#include "tasks/IcsExport.h"
#include "tasks/TaskStore.h"

#include <libical/ical.h>

#include <QCryptographicHash>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Local wall time to the second, 19 characters long. ForeignSchedule tests that length to tell a
// timed start from a 10-character date.
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Deleter that lets ComponentPtr own a parsed calendar. Freeing the root also frees every
// component and property added under it.
struct ComponentFree
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// A text as libical reads it back from what it writes, so an unchanged field and the UID read
// the same from the copy written back: no control characters but tab and line feed (libical
// writes no CR, backspace or form feed, which a value may hold escaped, "\r"), and no blanks
// at either end (made by an escape, "\:"; libical cuts them when it reads).
QString Text(const char *s)
{
    if (!s)
        return {};
    QByteArray b(s);
    b.removeIf([](char c) { return uchar(c) < 0x20 && c != '\t' && c != '\n'; });
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Trims blanks by moving two indices and then takes one slice. An all-blank string ends with
    // from == to and gives an empty result.
    qsizetype from = 0, to = b.size();
    while (from < to && blank(b[from]))
        ++from;
    while (to > from && blank(b[to - 1]))
        --to;
    return QString::fromUtf8(b.sliced(from, to - from));
}

// A property's time as the fields write it; "" for none.
QString TimeText(struct icaltimetype tt)
{
    // Null or invalid times give the empty string, which callers treat as no value.
    if (icaltime_is_null_time(tt) || !icaltime_is_valid_time(tt))
        return {};
    // All-day values come out as 10 characters, yyyy-MM-dd.
    if (tt.is_date)
        return QDate(tt.year, tt.month, tt.day).toString(kDateFormat);
    // UTC or zoned times are converted to an instant and shown in the machine's local zone; only
    // floating times keep their wall clock. Example: 12:00:00Z reads as 20:00:00 on a UTC+8
    // machine.
    if (icaltime_is_utc(tt) || tt.zone) {
        const time_t t = tt.zone ? icaltime_as_timet_with_zone(tt, tt.zone) : icaltime_as_timet(tt);
        return QDateTime::fromSecsSinceEpoch(t).toString(kTimeFormat);
    }
    return QDateTime(QDate(tt.year, tt.month, tt.day), QTime(tt.hour, tt.minute, tt.second)).toString(kTimeFormat);
}

struct icaltimetype UtcTime(const QString &text)
{
    // Takes local wall text and turns it into a UTC time, the form RFC 5545 requires for COMPLETED
    // and CREATED.
    const QDateTime local = SyncTimeOf(text);
    return icaltime_from_timet_with_zone(local.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// A date or a floating wall time (the todo list has no zones).
struct icaltimetype WallTime(const QString &text)
{
    struct icaltimetype tt = icaltime_null_time();
    // Length 10 means a date only. Anything else is parsed as a full date-time in kTimeFormat and
    // written without a zone.
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, kDateFormat);
        // icaltime_null_date sets is_date, so the property is written as a DATE value.
        tt = icaltime_null_date();
        tt.year = d.year();
        tt.month = d.month();
        tt.day = d.day();
        return tt;
    }
    const QDateTime dt = QDateTime::fromString(text, kTimeFormat);
    tt.year = dt.date().year();
    tt.month = dt.date().month();
    tt.day = dt.date().day();
    tt.hour = dt.time().hour();
    tt.minute = dt.time().minute();
    tt.second = dt.time().second();
    return tt;
}

icalproperty *First(icalcomponent *c, icalproperty_kind kind) { return icalcomponent_get_first_property(c, kind); }

// Replaces every property of `kind` with `p` (none when null).
void Replace(icalcomponent *c, icalproperty_kind kind, icalproperty *p)
{
    // Loops until none remain, so duplicates left by another client go as well. Each old property
    // is detached before it is freed, because the component still points at it.
    while (icalproperty *old = First(c, kind)) {
        icalcomponent_remove_property(c, old);
        icalproperty_free(old);
    }
    // Ownership of p passes to the component.
    if (p)
        icalcomponent_add_property(c, p);
}

// Reads the first property of kind as a time. A TZID is looked up first among the VTIMEZONEs of
// the enclosing calendar, then among libical's built-in zones. An unknown TZID leaves the time
// floating, which is read as local wall time.
QString PropTime(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = First(c, kind);
    if (!p)
        return {};
    struct icaltimetype tt = icalvalue_get_datetime(icalproperty_get_value(p));
    // Resolve a TZID against the calendar's own zones (as icalcomponent_get_due does).
    if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
        // Walks up to the root, because VTIMEZONE components sit at calendar level rather than
        // inside the item.
        icalcomponent *root = c;
        while (icalcomponent_get_parent(root))
            root = icalcomponent_get_parent(root);
        icaltimezone *zone = icalcomponent_get_timezone(root, icalparameter_get_tzid(tzid));
        if (!zone)
            zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid));
        if (zone)
            tt = icaltime_set_timezone(&tt, zone);
    }
    return TimeText(tt);
}

// Local 0 (lowest) .. 4 (highest) against RFC 5545's 1 (highest) .. 9, 0 undefined.
int PriorityOfIcal(int p)
{
    // RFC 1 or 2 gives 4, 3 to 4 gives 3, 5 and an undefined 0 give 2, 6 to 7 give 1, and 8 or
    // more give 0.
    if (p <= 0)
        return 2;
    if (p <= 2)
        return 4;
    if (p <= 4)
        return 3;
    if (p == 5)
        return 2;
    if (p <= 7)
        return 1;
    return 0;
}
// The inverse for writing: 4 or more gives 1, 3 gives 3, 2 gives 5, 1 gives 7, anything lower
// gives 9. An RFC 2 read as local 4 is written back as 1, but only when the priority field
// changed.
int IcalOfPriority(int p) { return p >= 4 ? 1 : p == 3 ? 3 : p == 2 ? 5 : p == 1 ? 7 : 9; }

SyncFields ReadTodo(icalcomponent *c)
{
    // Every field is always set, so a missing property compares as an empty value. Priority and
    // percent get derived defaults instead.
    SyncFields f;
    icalproperty *p = First(c, ICAL_SUMMARY_PROPERTY);
    f[QStringLiteral("subject")] = p ? Text(icalproperty_get_summary(p)) : QString();
    p = First(c, ICAL_DESCRIPTION_PROPERTY);
    f[QStringLiteral("notes")] = p ? Text(icalproperty_get_description(p)) : QString();
    p = First(c, ICAL_PRIORITY_PROPERTY);
    f[QStringLiteral("priority")] = QString::number(PriorityOfIcal(p ? icalproperty_get_priority(p) : 0));
    f[QStringLiteral("due")] = PropTime(c, ICAL_DUE_PROPERTY);
    p = First(c, ICAL_STATUS_PROPERTY);
    const bool done =
        p ? icalproperty_get_status(p) == ICAL_STATUS_COMPLETED : First(c, ICAL_COMPLETED_PROPERTY) != nullptr;
    f[QStringLiteral("done")] = done ? QStringLiteral("1") : QStringLiteral("0");
    p = First(c, ICAL_PERCENTCOMPLETE_PROPERTY);
    // Without PERCENT-COMPLETE, done means 100 and not done means 0. Any value is clamped to
    // 0..100.
    f[QStringLiteral("percent")] =
        QString::number(qBound(0, p ? icalproperty_get_percentcomplete(p) : (done ? 100 : 0), 100));
    f[QStringLiteral("completed")] = PropTime(c, ICAL_COMPLETED_PROPERTY);
    f[QStringLiteral("created")] = PropTime(c, ICAL_CREATED_PROPERTY);
    return f;
}

void WriteTodo(icalcomponent *c, const SyncFields &now, const SyncFields &f)
{
    // now holds the fields as the item currently reads. A property is rewritten only when its
    // field differs, so unchanged properties keep their foreign form, parameters and zones
    // included.
    auto changed = [&](const char *k) { return now.value(QLatin1String(k)) != f.value(QLatin1String(k)); };
    auto text = [&](const char *k) { return f.value(QLatin1String(k)).toUtf8(); };
    if (changed("subject"))
        Replace(c, ICAL_SUMMARY_PROPERTY,
                f.value("subject").isEmpty() ? nullptr : icalproperty_new_summary(text("subject")));
    if (changed("notes"))
        Replace(c, ICAL_DESCRIPTION_PROPERTY,
                f.value("notes").isEmpty() ? nullptr : icalproperty_new_description(text("notes")));
    if (changed("priority"))
        Replace(c, ICAL_PRIORITY_PROPERTY, icalproperty_new_priority(IcalOfPriority(f.value("priority").toInt())));
    // Due is written as a floating time or date, which drops any TZID the server had. This happens
    // only when the due field itself changed.
    if (changed("due"))
        Replace(c, ICAL_DUE_PROPERTY,
                f.value("due").isEmpty() ? nullptr : icalproperty_new_due(WallTime(f.value("due"))));
    // STATUS and PERCENT-COMPLETE are written together. Example: done "0" with percent 40 writes
    // IN-PROCESS and 40.
    if (changed("done") || changed("percent")) {
        const bool done = f.value("done") == QLatin1String("1");
        const int percent = f.value("percent").toInt();
        Replace(c, ICAL_STATUS_PROPERTY,
                icalproperty_new_status(done          ? ICAL_STATUS_COMPLETED
                                        : percent > 0 ? ICAL_STATUS_INPROCESS
                                                      : ICAL_STATUS_NEEDSACTION));
        Replace(c, ICAL_PERCENTCOMPLETE_PROPERTY, icalproperty_new_percentcomplete(percent));
    }
    if (changed("completed"))
        Replace(c, ICAL_COMPLETED_PROPERTY,
                f.value("completed").isEmpty() ? nullptr : icalproperty_new_completed(UtcTime(f.value("completed"))));
    if (changed("created"))
        Replace(c, ICAL_CREATED_PROPERTY,
                f.value("created").isEmpty() ? nullptr : icalproperty_new_created(UtcTime(f.value("created"))));
}

SyncFields ReadMemo(icalcomponent *c)
{
    SyncFields f;
    // The first 10 characters give the date part of either a date or a local date-time. An empty
    // result makes Read reject the memo.
    f[QStringLiteral("date")] = PropTime(c, ICAL_DTSTART_PROPERTY).left(10);
    icalproperty *p = First(c, ICAL_DESCRIPTION_PROPERTY);
    if (!p)
        p = First(c, ICAL_SUMMARY_PROPERTY);
    // Text prefers DESCRIPTION and falls back to SUMMARY.
    f[QStringLiteral("text")] =
        !p ? QString()
           : Text(icalproperty_isa(p) == ICAL_DESCRIPTION_PROPERTY ? icalproperty_get_description(p)
                                                                   : icalproperty_get_summary(p));
    return f;
}

void WriteMemo(icalcomponent *c, const SyncFields &now, const SyncFields &f)
{
    const QString date = f.value(QStringLiteral("date"));
    if (now.value(QStringLiteral("date")) != date) {
        struct icaltimetype start = WallTime(date);
        Replace(c, ICAL_DTSTART_PROPERTY, icalproperty_new_dtstart(start));
        // DTEND is one day (86400 s) after the start, so a date-only memo covers just that day.
        Replace(c, ICAL_DTEND_PROPERTY, icalproperty_new_dtend(icaltime_add(start, icaldurationtype_from_int(86400))));
    }
    const QString text = f.value(QStringLiteral("text"));
    if (now.value(QStringLiteral("text")) != text) {
        // Other calendars show the summary on the day: the first line; the whole text beside it.
        Replace(c, ICAL_SUMMARY_PROPERTY, icalproperty_new_summary(text.section(QLatin1Char('\n'), 0, 0).toUtf8()));
        Replace(c, ICAL_DESCRIPTION_PROPERTY, icalproperty_new_description(text.toUtf8()));
    }
}

// ---- reminders ----

const QStringList kScheduleFields = {QStringLiteral("kind"), QStringLiteral("lunar"), QStringLiteral("a"),
                                     QStringLiteral("b"),    QStringLiteral("c"),     QStringLiteral("leap"),
                                     QStringLiteral("days"), QStringLiteral("start"), QStringLiteral("end"),
                                     QStringLiteral("noend")};
// Written as X-HORALUNE-<FIELD>, so another Horalune reads back exactly what RRULE cannot say.
const QStringList kOwnFields = kScheduleFields + QStringList{QStringLiteral("enabled"), QStringLiteral("options")};
const char kLunarRule[] = "X-HORALUNE-LUNAR-RRULE";
// Format of the start and end window fields: local wall time to the minute.
const QString kWindowFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// The field name is upper-cased behind the fixed X- prefix. Example: "noend" gives the prefix
// followed by "NOEND".
QByteArray XName(const QString &field) { return "X-HORALUNE-" + field.toUpper().toLatin1(); }

// Returns the first X- property whose name matches case-insensitively, or null when there is none.
icalproperty *FindX(icalcomponent *c, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (const char *n = icalproperty_get_x_name(p); n && qstricmp(n, name) == 0)
            return p;
    return nullptr;
}

// Removes every copy of the named X- property and adds one when value is non-empty, so an empty
// value drops the property. recur adds VALUE=RECUR for the lunar rule.
void ReplaceX(icalcomponent *c, const char *name, const QString &value, bool recur = false)
{
    while (icalproperty *old = FindX(c, name)) {
        icalcomponent_remove_property(c, old);
        icalproperty_free(old);
    }
    if (value.isEmpty())
        return;
    icalproperty *p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    if (recur)
        icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_RECUR));
    icalcomponent_add_property(c, p);
}

void RemoveAll(icalcomponent *c, icalproperty_kind kind) { Replace(c, kind, nullptr); }

// Builds a time without TZID or Z. Other clients read it in their own local zone.
struct icaltimetype IcalWall(const QDateTime &t)
{
    struct icaltimetype tt = icaltime_null_time();
    tt.year = t.date().year();
    tt.month = t.date().month();
    tt.day = t.date().day();
    tt.hour = t.time().hour();
    tt.minute = t.time().minute();
    tt.second = t.time().second();
    return tt;
}

QTime ScheduleTime(const QString &b)
{
    // Gives an invalid QTime when b does not parse. RuleOf then returns a rule that is not ok.
    QTime t;
    return TryStrToTimeFixed(b.trimmed(), t) ? t : QTime();
}

// A task standing for the fields, for the schedule rules shared with the export.
TaskItem TaskOfFields(const SyncFields &f)
{
    TaskItem t;
    t.P(TP::ScheduleKind) = f.value(QStringLiteral("kind"));
    t.P(TP::Lunar) = f.value(QStringLiteral("lunar"));
    t.P(TP::SchedA) = f.value(QStringLiteral("a"));
    t.P(TP::SchedB) = f.value(QStringLiteral("b"));
    t.P(TP::SchedC) = f.value(QStringLiteral("c"));
    t.P(TP::LunarLeap) = f.value(QStringLiteral("leap"));
    return t;
}

// What the schedule fields write for other clients: the first time, a Gregorian rule or the
// expanded lunar days with the RFC 7529 rule beside them.
struct ReminderRule
{
    // false when the fields give no valid time or no occurrence. WriteReminder then leaves the
    // event's schedule as it was.
    bool ok = false;
    QDateTime start;
    QString rrule;
    QList<QDateTime> extra; // RDATE
    QString lunarRule;      // X-HORALUNE-LUNAR-RRULE
};

// Index n-1 holds ISO weekday n, with 1 for Monday, matching QDate::dayOfWeek.
const char *const kDays[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Kind 6 is one fixed date. Kinds 2 to 5 (daily, weekly, monthly, yearly) get an RRULE and search
// for their first occurrence from the window start. Lunar monthly and yearly schedules cannot be
// said in an RRULE, so their days are expanded into DTSTART plus RDATEs, with the lunar rule kept
// beside them.
ReminderRule RuleOf(const SyncFields &f)
{
    ReminderRule r;
    const int kind = TaskInt(f.value(QStringLiteral("kind")), -1);
    const bool lunar = TaskFlag(f.value(QStringLiteral("lunar")));
    const QTime time = ScheduleTime(f.value(QStringLiteral("b")));
    const QDateTime from = QDateTime::fromString(f.value(QStringLiteral("start")), kWindowFormat);
    // noend counts as true unless it is exactly "0", so a missing field means no end.
    const bool noEnd = f.value(QStringLiteral("noend")) != QLatin1String("0");
    const QDateTime until = noEnd ? QDateTime() : QDateTime::fromString(f.value(QStringLiteral("end")), kWindowFormat);
    if (!time.isValid())
        return r;
    const int a = TaskInt(f.value(QStringLiteral("a")), 0);
    try {
        if (kind == 6) {
            QDate date;
            if (lunar) {
                // A lunar one-time date in a is three numbers joined by '-'. Any other count of
                // parts gives no rule.
                const QStringList ymd = f.value(QStringLiteral("a")).trimmed().split(QLatin1Char('-'));
                if (ymd.size() != 3)
                    return r;
                date = LunarScheduleDate(TaskInt(ymd[0], 0), TaskInt(ymd[1], 0), TaskInt(ymd[2], 0));
            } else if (!TryStrToDateFixed(f.value(QStringLiteral("a")).trimmed(), date)) {
                return r;
            }
            r.start = QDateTime(date, time);
            r.ok = true;
            return r;
        }
        if (!from.isValid())
            return r;
        if (lunar && (kind == 4 || kind == 5)) {
            const TaskItem t = TaskOfFields(f);
            r.lunarRule = LunarTaskRule(t);
            // The expansion runs from the year before the start year up to ten years past the
            // later of the start year and the current year. Both ends are clipped to
            // MinYear..MaxYear.
            const int last = std::max(from.date().year(), QDate::currentDate().year()) + 10;
            for (const LunarTaskDay &d :
                 LunarTaskDays(t, std::max(from.date().year() - 1, MinYear), std::min(last, MaxYear))) {
                const QDateTime at(d.date, time);
                // Days before the window start or after its end are dropped. The first day kept
                // becomes DTSTART and the rest become RDATEs.
                if (at < from || (until.isValid() && at > until))
                    continue;
                if (!r.start.isValid())
                    r.start = at;
                else
                    r.extra.append(at);
            }
            r.ok = r.start.isValid() && !r.lunarRule.isEmpty();
            return r;
        }
        // A day past the end of a short month means its last day, as the runner takes it.
        auto monthDay = [](int d) { return d <= 28 ? QString::number(d) : QStringLiteral("%1,-1;BYSETPOS=1").arg(d); };
        std::function<bool(const QDate &)> on;
        if (kind == 2) {
            r.rrule = a > 1 ? QStringLiteral("FREQ=DAILY;INTERVAL=%1").arg(a) : QStringLiteral("FREQ=DAILY");
            on = [](const QDate &) { return true; };
        } else if (kind == 3) {
            QStringList days;
            QList<int> numbers;
            // a is a leading element followed by '|'-separated ISO weekdays. The first element is
            // skipped, and duplicates or values outside 1..7 are dropped. Example: "0|5|1|5" gives
            // BYDAY=MO,FR.
            for (const QString &d : f.value(QStringLiteral("a")).split(QLatin1Char('|')).mid(1)) {
                const int n = TaskInt(d, 0);
                if (n >= 1 && n <= 7 && !numbers.contains(n))
                    numbers.append(n);
            }
            std::sort(numbers.begin(), numbers.end());
            for (int n : numbers)
                days.append(QString::fromLatin1(kDays[n - 1]));
            if (days.isEmpty())
                return r;
            r.rrule = QStringLiteral("FREQ=WEEKLY;BYDAY=") + days.join(QLatin1Char(','));
            on = [numbers](const QDate &d) { return numbers.contains(d.dayOfWeek()); };
        } else if (kind == 4) {
            if (a < 1 || a > 31)
                return r;
            r.rrule = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=") + monthDay(a);
            // on mirrors the rule, so the search below can find the first real occurrence.
            on = [a](const QDate &d) { return d.day() == std::min(a, d.daysInMonth()); };
        } else if (kind == 5) {
            const int m = TaskInt(f.value(QStringLiteral("c")), 0);
            if (a < 1 || a > 31 || m < 1 || m > 12)
                return r;
            r.rrule = QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=").arg(m) + monthDay(a);
            on = [a, m](const QDate &d) { return d.month() == m && d.day() == std::min(a, d.daysInMonth()); };
        } else {
            return r;
        }
        // Searches day by day from the window start, at most 2928 days (eight years), for the
        // first hit at or after from. RFC 5545 counts DTSTART as an occurrence, so DTSTART must be
        // one.
        for (int i = 0; i <= 366 * 8 && !r.start.isValid(); ++i) {
            const QDate d = from.date().addDays(i);
            if (on(d) && QDateTime(d, time) >= from)
                r.start = QDateTime(d, time);
        }
        // UNTIL is written as floating local time, matching the floating DTSTART.
        if (until.isValid())
            r.rrule += QStringLiteral(";UNTIL=") + until.toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
        r.ok = r.start.isValid();
    } catch (const std::exception &) {
        r.ok = false; // a lunar date the calendar cannot give
    }
    return r;
}

// Each RRULE is re-serialized by libical and the results are joined by newlines, so the text
// compares with CanonicalRule's output for the same rule.
QString RruleText(icalcomponent *c)
{
    QStringList rules;
    for (icalproperty *p = First(c, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
        struct icalrecurrencetype rt = icalproperty_get_rrule(p);
        char *text = icalrecurrencetype_as_string_r(&rt);
        rules.append(QString::fromUtf8(text));
        free(text);
    }
    return rules.join(QLatin1Char('\n'));
}

// A round trip through libical puts the parts in libical's own order and form. An empty text gives
// an empty string, which matches RruleText on an event without RRULE.
QString CanonicalRule(const QString &text)
{
    if (text.isEmpty())
        return {};
    struct icalrecurrencetype rt = icalrecurrencetype_from_string(text.toUtf8().constData());
    char *out = icalrecurrencetype_as_string_r(&rt);
    const QString s = QString::fromUtf8(out);
    free(out);
    return s;
}

// The schedule of an event another client wrote: a single time, or one simple rule the task
// schedules have. False for anything else.
bool ForeignSchedule(icalcomponent *c, SyncFields *f)
{
    const QString start = PropTime(c, ICAL_DTSTART_PROPERTY);
    // Only timed starts on a whole minute are accepted: 19 characters ending in ":00". A date-only
    // start, seconds, RDATE, EXDATE or EXRULE make the event unreadable as a schedule.
    if (start.size() != 19 || !start.endsWith(QLatin1String(":00")) || First(c, ICAL_RDATE_PROPERTY) ||
        First(c, ICAL_EXDATE_PROPERTY) || First(c, ICAL_EXRULE_PROPERTY))
        return false;
    // The window starts and ends at the event's start. noend "1" leaves the end unused unless
    // UNTIL sets it below.
    const QDateTime at = SyncTimeOf(start);
    (*f)[QStringLiteral("b")] = at.toString(QStringLiteral("HH:mm"));
    (*f)[QStringLiteral("start")] = at.toString(kWindowFormat);
    (*f)[QStringLiteral("end")] = at.toString(kWindowFormat);
    (*f)[QStringLiteral("noend")] = QStringLiteral("1");
    (*f)[QStringLiteral("lunar")] = QString();
    (*f)[QStringLiteral("c")] = QString();
    (*f)[QStringLiteral("leap")] = QString();
    (*f)[QStringLiteral("days")] = QString();
    icalproperty *rule = First(c, ICAL_RRULE_PROPERTY);
    // Without an RRULE the event becomes a one-time reminder (kind 6) on the start's date.
    if (!rule) {
        (*f)[QStringLiteral("kind")] = QStringLiteral("6");
        (*f)[QStringLiteral("lunar")] = QStringLiteral("0");
        (*f)[QStringLiteral("a")] = at.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    // A second RRULE cannot be one schedule.
    if (icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY))
        return false;
    QHash<QString, QString> parts;
    // Parts are split from the raw value and upper-cased, so "freq=weekly" matches. A part with no
    // '=' or an empty key rejects the rule.
    for (const QString &part :
         icalproperty_get_value_as_string(rule)
             ? QString::fromUtf8(icalproperty_get_value_as_string(rule)).split(QLatin1Char(';'), Qt::SkipEmptyParts)
             : QStringList()) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return false;
        parts.insert(part.left(eq).toUpper(), part.mid(eq + 1).toUpper());
    }
    static const QStringList known = {
        QStringLiteral("FREQ"),    QStringLiteral("INTERVAL"), QStringLiteral("BYDAY"), QStringLiteral("BYMONTHDAY"),
        QStringLiteral("BYMONTH"), QStringLiteral("BYSETPOS"), QStringLiteral("UNTIL"), QStringLiteral("WKST")};
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (!known.contains(it.key()))
            return false; // COUNT, BYHOUR, RSCALE …: no task schedule says that
    const QString freq = parts.value(QStringLiteral("FREQ"));
    const int interval =
        parts.contains(QStringLiteral("INTERVAL")) ? TaskInt(parts.value(QStringLiteral("INTERVAL")), 0) : 1;
    // INTERVAL above 1 is kept only for DAILY. Example: FREQ=WEEKLY;INTERVAL=2 is rejected.
    if (interval < 1 || (interval > 1 && freq != QLatin1String("DAILY")))
        return false;
    // BYMONTHDAY as one day, or the runner's "that day or the month's last" (d,-1;BYSETPOS=1).
    auto monthDay = [&](int fallback) {
        // Without BYMONTHDAY the start's day is used, but only when it is 28 or less; a monthly
        // rule starting on the 30th gives 0 and is rejected. The pair form accepts 29..31, with -1
        // in either place. Any result of 0 means the rule is not a task schedule.
        const QString by = parts.value(QStringLiteral("BYMONTHDAY"));
        const QString pos = parts.value(QStringLiteral("BYSETPOS"));
        if (by.isEmpty())
            return pos.isEmpty() && fallback <= 28 ? fallback : 0;
        const QStringList days = by.split(QLatin1Char(','));
        if (days.size() == 1 && pos.isEmpty()) {
            const int d = TaskInt(days[0], 0);
            return d >= 1 && d <= 28 ? d : 0;
        }
        if (days.size() == 2 && pos == QLatin1String("1") && days.contains(QStringLiteral("-1"))) {
            const int d = TaskInt(days[0] == QLatin1String("-1") ? days[1] : days[0], 0);
            return d >= 29 && d <= 31 ? d : 0;
        }
        return 0;
    };
    // True when none of the listed parts is present.
    auto without = [&](std::initializer_list<const char *> keys) {
        for (const char *k : keys)
            if (parts.contains(QLatin1String(k)))
                return false;
        return true;
    };
    if (freq == QLatin1String("DAILY")) {
        if (!without({"BYDAY", "BYMONTHDAY", "BYMONTH", "BYSETPOS"}))
            return false;
        (*f)[QStringLiteral("kind")] = QStringLiteral("2");
        (*f)[QStringLiteral("a")] = QString::number(interval);
    } else if (freq == QLatin1String("WEEKLY")) {
        if (!without({"BYMONTHDAY", "BYMONTH", "BYSETPOS"}))
            return false;
        QList<int> numbers;
        // A weekly rule without BYDAY repeats on the start's weekday.
        const QStringList days = parts.contains(QStringLiteral("BYDAY"))
                                     ? parts.value(QStringLiteral("BYDAY")).split(QLatin1Char(','))
                                     : QStringList{QString::fromLatin1(kDays[at.date().dayOfWeek() - 1])};
        for (const QString &d : days) {
            int n = 0;
            while (n < 7 && d != QLatin1String(kDays[n]))
                ++n;
            if (n == 7)
                return false; // "2MO" and the like
            if (!numbers.contains(n + 1))
                numbers.append(n + 1);
        }
        std::sort(numbers.begin(), numbers.end());
        // The leading "0|" matches the layout RuleOf reads, which skips the first element.
        QString list = QStringLiteral("0");
        for (int n : numbers)
            list += QLatin1Char('|') + QString::number(n);
        (*f)[QStringLiteral("kind")] = QStringLiteral("3");
        (*f)[QStringLiteral("a")] = list;
    } else if (freq == QLatin1String("MONTHLY")) {
        const int d = monthDay(at.date().day());
        if (!d || !without({"BYDAY", "BYMONTH"}))
            return false;
        (*f)[QStringLiteral("kind")] = QStringLiteral("4");
        (*f)[QStringLiteral("lunar")] = QStringLiteral("0");
        (*f)[QStringLiteral("a")] = QString::number(d);
    } else if (freq == QLatin1String("YEARLY")) {
        const int d = monthDay(at.date().day());
        // BYMONTH defaults to the start's month.
        const QString by = parts.value(QStringLiteral("BYMONTH"), QString::number(at.date().month()));
        const int m = TaskInt(by, 0);
        if (!d || m < 1 || m > 12 || !without({"BYDAY"}))
            return false;
        (*f)[QStringLiteral("kind")] = QStringLiteral("5");
        (*f)[QStringLiteral("lunar")] = QStringLiteral("0");
        (*f)[QStringLiteral("a")] = QString::number(d);
        (*f)[QStringLiteral("c")] = QString::number(m);
    } else {
        return false;
    }
    // UNTIL is read back through libical. A date-only UNTIL has T23:59:00 appended, so it runs to
    // the end of that day.
    if (parts.contains(QStringLiteral("UNTIL"))) {
        struct icalrecurrencetype rt = icalproperty_get_rrule(rule);
        QString until = TimeText(rt.until);
        if (until.size() == 10)
            until += QStringLiteral("T23:59:00");
        const QDateTime end = SyncTimeOf(until);
        if (!end.isValid())
            return false;
        (*f)[QStringLiteral("end")] = end.toString(kWindowFormat);
        (*f)[QStringLiteral("noend")] = QStringLiteral("0");
    }
    return true;
}

bool ReadReminder(icalcomponent *c, SyncFields *out, bool *skip)
{
    // Returns false with skip set for an event whose schedule cannot be expressed. out still gets
    // name and text in that case.
    SyncFields f;
    icalproperty *p = First(c, ICAL_SUMMARY_PROPERTY);
    f[QStringLiteral("name")] = p ? Text(icalproperty_get_summary(p)) : QString();
    p = First(c, ICAL_DESCRIPTION_PROPERTY);
    f[QStringLiteral("text")] = p ? Text(icalproperty_get_description(p)) : QString();
    SyncFields own;
    for (const QString &k : kOwnFields) {
        icalproperty *x = FindX(c, XName(k).constData());
        // Own values are percent-decoded, undoing WriteReminder's encoding.
        own[k] = x ? QUrl::fromPercentEncoding(Text(icalproperty_get_x(x)).toLatin1()) : QString();
    }
    // Our own fields stand as long as the event still says what they write; another client
    // that moved the event changed its schedule.
    bool ours = FindX(c, "X-HORALUNE-KIND") != nullptr;
    if (ours) {
        const ReminderRule r = RuleOf(own);
        // RuleOf rebuilt from our own fields must reproduce the event's DTSTART and RRULE. If
        // another client changed either, the foreign reading wins.
        ours = r.ok && PropTime(c, ICAL_DTSTART_PROPERTY) == SyncTimeText(r.start) &&
               RruleText(c) == CanonicalRule(r.rrule);
    }
    SyncFields schedule;
    if (ours) {
        for (const QString &k : kScheduleFields)
            schedule[k] = own.value(k);
    } else if (!ForeignSchedule(c, &schedule)) {
        *out = f;
        if (skip)
            *skip = true;
        return false;
    }
    f.insert(schedule);
    if (!own.value(QStringLiteral("enabled")).isEmpty()) {
        f[QStringLiteral("enabled")] = own.value(QStringLiteral("enabled"));
    } else {
        // A single time already past would only come up as a missed reminder.
        const bool past =
            f.value(QStringLiteral("kind")) == QLatin1String("6") &&
            QDateTime::fromString(f.value(QStringLiteral("start")), kWindowFormat) < QDateTime::currentDateTime();
        f[QStringLiteral("enabled")] = past ? QStringLiteral("0") : QStringLiteral("1");
    }
    // Missing options fall back to the local store's defaults.
    f[QStringLiteral("options")] = own.value(QStringLiteral("options")).isEmpty()
                                       ? ReminderLocalStore::DefaultOptions()
                                       : own.value(QStringLiteral("options"));
    *out = f;
    return true;
}

void WriteReminder(icalcomponent *c, const SyncFields &now, const SyncFields &f)
{
    auto changed = [&](const QString &k) { return now.value(k) != f.value(k); };
    if (changed(QStringLiteral("name")))
        Replace(c, ICAL_SUMMARY_PROPERTY, icalproperty_new_summary(f.value(QStringLiteral("name")).toUtf8()));
    if (changed(QStringLiteral("text")))
        Replace(c, ICAL_DESCRIPTION_PROPERTY,
                f.value(QStringLiteral("text")).isEmpty()
                    ? nullptr
                    : icalproperty_new_description(f.value(QStringLiteral("text")).toUtf8()));
    bool schedule = false;
    for (const QString &k : kScheduleFields)
        schedule = schedule || changed(k);
    // The schedule is rewritten only when a schedule field changed, and only if RuleOf can express
    // it. Otherwise the old DTSTART, RRULE and RDATEs stay.
    if (schedule) {
        const ReminderRule r = RuleOf(f);
        if (r.ok) {
            Replace(c, ICAL_DTSTART_PROPERTY, icalproperty_new_dtstart(IcalWall(r.start)));
            // DTEND and DURATION are removed, so the event is an instant at DTSTART.
            RemoveAll(c, ICAL_DTEND_PROPERTY);
            RemoveAll(c, ICAL_DURATION_PROPERTY);
            Replace(c, ICAL_RRULE_PROPERTY,
                    r.rrule.isEmpty()
                        ? nullptr
                        : icalproperty_new_rrule(icalrecurrencetype_from_string(r.rrule.toUtf8().constData())));
            RemoveAll(c, ICAL_RDATE_PROPERTY);
            for (const QDateTime &at : r.extra) {
                struct icaldatetimeperiodtype dp;
                dp.time = IcalWall(at);
                dp.period = icalperiodtype_null_period();
                icalcomponent_add_property(c, icalproperty_new_rdate(dp));
            }
            // An empty lunarRule removes the property, so switching from lunar to Gregorian clears
            // it.
            ReplaceX(c, kLunarRule, r.lunarRule, true);
        }
    }
    // Encoded: servers split such values at commas and escape semicolons.
    for (const QString &k : kOwnFields)
        ReplaceX(c, XName(k).constData(), QString::fromLatin1(QUrl::toPercentEncoding(f.value(k), ":|")));
    // Other clients ring an enabled reminder at its time; a stopped one not at all.
    const bool enabled = f.value(QStringLiteral("enabled")) != QLatin1String("0");
    // While enabled, an existing alarm is kept as it is. A new one triggers at the start with a
    // zero offset.
    icalcomponent *alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT);
    if (!enabled) {
        while ((alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT))) {
            icalcomponent_remove_component(c, alarm);
            icalcomponent_free(alarm);
        }
    } else if (!alarm) {
        alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        struct icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(f.value(QStringLiteral("name")).toUtf8()));
        icalcomponent_add_component(c, alarm);
    }
}

// The calendar and its item of `kind`; null when the body holds none.
ComponentPtr Parse(const QByteArray &ics, icalcomponent_kind kind, icalcomponent **item)
{
    *item = nullptr;
    // A body cut short must not be read as a smaller item.
    if (!ics.trimmed().endsWith("END:VCALENDAR"))
        return {};
    // root owns the whole tree. item points inside it and stays valid only while root lives.
    ComponentPtr root(icalparser_parse_string(ics.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return {};
    *item = icalcomponent_get_first_component(root.get(), kind);
    return root;
}

} // namespace

// An invalid time gives empty text, the same "no value" that TimeText returns.
QString SyncTimeText(const QDateTime &local) { return local.isValid() ? local.toString(kTimeFormat) : QString(); }
QDateTime SyncTimeOf(const QString &text) { return QDateTime::fromString(text, kTimeFormat); }

QStringList ItemMapping::FieldNames() const
{
    // The keys match what the Read helpers fill for each kind, so the sync compares the same set
    // it writes.
    if (m_kind == Memo)
        return {QStringLiteral("date"), QStringLiteral("text")};
    if (m_kind == Reminder)
        return QStringList{QStringLiteral("name"), QStringLiteral("text")} + kOwnFields;
    return {QStringLiteral("subject"),   QStringLiteral("notes"),  QStringLiteral("priority"),
            QStringLiteral("due"),       QStringLiteral("done"),   QStringLiteral("percent"),
            QStringLiteral("completed"), QStringLiteral("created")};
}

// Returns false for a body without a complete VCALENDAR, without an item of the kind, or without a
// usable UID. It also returns false for an unreadable reminder (with skip set) and for a memo
// without a date. modified prefers LAST-MODIFIED over DTSTAMP.
bool ItemMapping::Read(const QByteArray &ics, QString *uid, SyncFields *fields, QDateTime *modified, bool *skip) const
{
    if (skip)
        *skip = false;
    icalcomponent *c = nullptr;
    ComponentPtr root = Parse(ics, m_kind == Todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT, &c);
    if (!c || !icalcomponent_get_uid(c))
        return false;
    *uid = Text(icalcomponent_get_uid(c));
    // A UID of blanks alone ("\:") is none: nothing could find the item again.
    if (uid->isEmpty())
        return false;
    if (m_kind == Reminder) {
        if (!ReadReminder(c, fields, skip))
            return false;
    } else {
        *fields = m_kind == Todo ? ReadTodo(c) : ReadMemo(c);
    }
    if (m_kind == Memo && fields->value(QStringLiteral("date")).isEmpty())
        return false;
    if (modified) {
        QString t = PropTime(c, ICAL_LASTMODIFIED_PROPERTY);
        if (t.isEmpty())
            t = PropTime(c, ICAL_DTSTAMP_PROPERTY);
        *modified = SyncTimeOf(t);
    }
    return true;
}

QByteArray ItemMapping::Write(const QByteArray &ics, const QString &uid, const SyncFields &fields,
                              const QDateTime &modified) const
{
    const icalcomponent_kind kind = m_kind == Todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    icalcomponent *c = nullptr;
    ComponentPtr root;
    // An empty or unparsable body starts a fresh calendar with uid. Otherwise uid is not used and
    // the body's own UID stays.
    if (!ics.isEmpty())
        root = Parse(ics, kind, &c);
    if (!c) {
        root.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Horalune//Horalune//ZH"));
        c = icalcomponent_new(kind);
        icalcomponent_set_uid(c, uid.toUtf8().constData());
        if (m_kind == Memo)
            icalcomponent_add_property(c, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(root.get(), c);
    }
    SyncFields now;
    if (m_kind == Reminder)
        ReadReminder(c, &now, nullptr); // a new event reads as nothing: every field is written
    else
        now = m_kind == Todo ? ReadTodo(c) : ReadMemo(c);
    if (m_kind == Todo)
        WriteTodo(c, now, fields);
    else if (m_kind == Memo)
        WriteMemo(c, now, fields);
    else
        WriteReminder(c, now, fields);
    // DTSTAMP is always the current UTC time. LAST-MODIFIED takes the caller's time when it is
    // valid, and the stamp otherwise.
    const struct icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    Replace(c, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(stamp));
    Replace(c, ICAL_LASTMODIFIED_PROPERTY,
            icalproperty_new_lastmodified(
                modified.isValid()
                    ? icaltime_from_timet_with_zone(modified.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone())
                    : stamp));
    // libical allocates the text. It is copied into out and then freed.
    char *text = icalcomponent_as_ical_string_r(root.get());
    QByteArray out(text);
    free(text);
    // Lines end in CR LF on the wire (RFC 5545).
    if (!out.contains("\r\n"))
        out.replace("\n", "\r\n");
    return out;
}

// A reminder can be written only when its fields give a full rule. Otherwise WriteReminder would
// leave the schedule untouched.
bool ItemMapping::CanWriteReminder(const SyncFields &fields) { return RuleOf(fields).ok; }

QString ItemMapping::NewUid(const SyncFields &fields) const
{
    // A memo's UID comes from its date, so each date maps to one UID. Other kinds get a random
    // UUID.
    if (m_kind == Memo)
        return QStringLiteral("horalune-memo-") + fields.value(QStringLiteral("date"));
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
