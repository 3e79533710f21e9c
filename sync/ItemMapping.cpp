#include "sync/ItemMapping.h"

#include <libical/ical.h>

#include <QCryptographicHash>
#include <QUuid>

#include <memory>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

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
    if (icaltime_is_null_time(tt) || !icaltime_is_valid_time(tt))
        return {};
    if (tt.is_date)
        return QDate(tt.year, tt.month, tt.day).toString(kDateFormat);
    if (icaltime_is_utc(tt) || tt.zone) {
        const time_t t = tt.zone ? icaltime_as_timet_with_zone(tt, tt.zone) : icaltime_as_timet(tt);
        return QDateTime::fromSecsSinceEpoch(t).toString(kTimeFormat);
    }
    return QDateTime(QDate(tt.year, tt.month, tt.day), QTime(tt.hour, tt.minute, tt.second)).toString(kTimeFormat);
}

struct icaltimetype UtcTime(const QString &text)
{
    const QDateTime local = SyncTimeOf(text);
    return icaltime_from_timet_with_zone(local.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// A date or a floating wall time (the todo list has no zones).
struct icaltimetype WallTime(const QString &text)
{
    struct icaltimetype tt = icaltime_null_time();
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, kDateFormat);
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
    while (icalproperty *old = First(c, kind)) {
        icalcomponent_remove_property(c, old);
        icalproperty_free(old);
    }
    if (p)
        icalcomponent_add_property(c, p);
}

QString PropTime(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = First(c, kind);
    if (!p)
        return {};
    struct icaltimetype tt = icalvalue_get_datetime(icalproperty_get_value(p));
    // Resolve a TZID against the calendar's own zones (as icalcomponent_get_due does).
    if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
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
int IcalOfPriority(int p) { return p >= 4 ? 1 : p == 3 ? 3 : p == 2 ? 5 : p == 1 ? 7 : 9; }

SyncFields ReadTodo(icalcomponent *c)
{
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
    f[QStringLiteral("percent")] =
        QString::number(qBound(0, p ? icalproperty_get_percentcomplete(p) : (done ? 100 : 0), 100));
    f[QStringLiteral("completed")] = PropTime(c, ICAL_COMPLETED_PROPERTY);
    f[QStringLiteral("created")] = PropTime(c, ICAL_CREATED_PROPERTY);
    return f;
}

void WriteTodo(icalcomponent *c, const SyncFields &now, const SyncFields &f)
{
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
    if (changed("due"))
        Replace(c, ICAL_DUE_PROPERTY,
                f.value("due").isEmpty() ? nullptr : icalproperty_new_due(WallTime(f.value("due"))));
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
    f[QStringLiteral("date")] = PropTime(c, ICAL_DTSTART_PROPERTY).left(10);
    icalproperty *p = First(c, ICAL_DESCRIPTION_PROPERTY);
    if (!p)
        p = First(c, ICAL_SUMMARY_PROPERTY);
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
        Replace(c, ICAL_DTEND_PROPERTY, icalproperty_new_dtend(icaltime_add(start, icaldurationtype_from_int(86400))));
    }
    const QString text = f.value(QStringLiteral("text"));
    if (now.value(QStringLiteral("text")) != text) {
        // Other calendars show the summary on the day: the first line; the whole text beside it.
        Replace(c, ICAL_SUMMARY_PROPERTY, icalproperty_new_summary(text.section(QLatin1Char('\n'), 0, 0).toUtf8()));
        Replace(c, ICAL_DESCRIPTION_PROPERTY, icalproperty_new_description(text.toUtf8()));
    }
}

// The calendar and its item of `kind`; null when the body holds none.
ComponentPtr Parse(const QByteArray &ics, icalcomponent_kind kind, icalcomponent **item)
{
    *item = nullptr;
    // A body cut short must not be read as a smaller item.
    if (!ics.trimmed().endsWith("END:VCALENDAR"))
        return {};
    ComponentPtr root(icalparser_parse_string(ics.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return {};
    *item = icalcomponent_get_first_component(root.get(), kind);
    return root;
}

} // namespace

QString SyncTimeText(const QDateTime &local) { return local.isValid() ? local.toString(kTimeFormat) : QString(); }
QDateTime SyncTimeOf(const QString &text) { return QDateTime::fromString(text, kTimeFormat); }

QStringList ItemMapping::FieldNames() const
{
    if (m_kind == Memo)
        return {QStringLiteral("date"), QStringLiteral("text")};
    return {QStringLiteral("subject"),   QStringLiteral("notes"),  QStringLiteral("priority"),
            QStringLiteral("due"),       QStringLiteral("done"),   QStringLiteral("percent"),
            QStringLiteral("completed"), QStringLiteral("created")};
}

bool ItemMapping::Read(const QByteArray &ics, QString *uid, SyncFields *fields, QDateTime *modified) const
{
    icalcomponent *c = nullptr;
    ComponentPtr root = Parse(ics, m_kind == Todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT, &c);
    if (!c || !icalcomponent_get_uid(c))
        return false;
    *uid = Text(icalcomponent_get_uid(c));
    // A UID of blanks alone ("\:") is none: nothing could find the item again.
    if (uid->isEmpty())
        return false;
    *fields = m_kind == Todo ? ReadTodo(c) : ReadMemo(c);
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
    const SyncFields now = m_kind == Todo ? ReadTodo(c) : ReadMemo(c);
    if (m_kind == Todo)
        WriteTodo(c, now, fields);
    else
        WriteMemo(c, now, fields);
    const struct icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    Replace(c, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(stamp));
    Replace(c, ICAL_LASTMODIFIED_PROPERTY,
            icalproperty_new_lastmodified(
                modified.isValid()
                    ? icaltime_from_timet_with_zone(modified.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone())
                    : stamp));
    char *text = icalcomponent_as_ical_string_r(root.get());
    QByteArray out(text);
    free(text);
    // Lines end in CR LF on the wire (RFC 5545).
    if (!out.contains("\r\n"))
        out.replace("\n", "\r\n");
    return out;
}

QString ItemMapping::NewUid(const SyncFields &fields) const
{
    if (m_kind == Memo)
        return QStringLiteral("horalune-memo-") + fields.value(QStringLiteral("date"));
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
