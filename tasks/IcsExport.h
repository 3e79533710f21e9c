// Lunar dates as an iCalendar file (RFC 5545): festivals, the 24 solar terms, day memos and
// lunar-dated tasks, expanded to Gregorian all-day events for every year of a range.
//
// Every recurring lunar event also carries its rule in the RFC 7529 form (RSCALE=CHINESE)
// in the property X-HORALUNE-LUNAR-RRULE (value type RECUR). It is deliberately not an
// RRULE: a client that does not know RSCALE would expand it as a Gregorian rule and show
// wrong days beside the expanded ones. The expanded events are what every client shows;
// the rule is there for a client or script that wants it. Events of one series share
// X-HORALUNE-SERIES.
//
// UIDs come from the event's identity (task GUID, festival rule, memo day, solar term)
// and its year, so an export made again keeps them; output is byte-identical for the
// same data apart from DTSTAMP. Lines are folded at 75 octets (never inside a UTF-8
// sequence) and end in CR LF. QtCore only.
#pragma once

#include "calendar/CalendarStore.h"
#include "tasks/TaskItem.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct IcsExportOptions
{
    // Gregorian years of the events, both included. 0: the default, this year and the
    // next two (FromYear 0 is this year; ToYear 0 is FromYear + 2).
    int FromYear = 0;
    int ToYear = 0;
    bool Festivals = true; // enabled lunar, Gregorian and weekday-rule festivals
    bool SolarTerms = true;
    bool Memos = true;
    bool Tasks = true; // lunar-dated monthly, yearly and one-time tasks that are not stopped
    // The official calendar's days as all-day events ("春节 休", "调休上班"); asked for on
    // its own (--holidays), never part of "every kind", so exports and feeds stay as they were.
    bool Holidays = false;
    // DTSTAMP of every event; invalid: the present time.
    QDateTime Stamp;
    // "This year" of the defaults; invalid: today.
    QDate Today;

    // The kind names the command line and the feed setting use: festivals, terms,
    // memos, tasks.
    static QStringList KindNames();
    // Sets the four kinds from names separated by "," or blanks; no name at all means
    // every kind. False (with the unknown name) for a name that is none of them.
    bool SetKinds(const QString &names, QString *error = nullptr);
    QString KindsText() const;
};

// The data an export reads.
struct IcsExportSources
{
    FestivalRules Feasts;
    QStringList Memos; // the memo store's "yyyy-mm-dd=HEX" lines
    QList<TaskItem> Tasks;
};

// The years an export covers (defaults resolved). False with a reason when the range is
// backwards or leaves the calendar's 1901..2100.
bool IcsYearRange(const IcsExportOptions &options, int &from, int &to, QString *error = nullptr);

// Reads the data folder's stores without changing them: the festival store (the default
// list when there is none), the memo store and the active tasks of the task file. A store
// that cannot be read adds a line to `warnings` and gives nothing of its kind.
IcsExportSources LoadIcsSources(QStringList *warnings = nullptr);

// The calendar text (UTF-8, CR LF). Empty with `error` set when the year range is bad.
QByteArray BuildIcsCalendar(const IcsExportOptions &options, const IcsExportSources &sources, QString *error = nullptr);

// The calendar of the data folder's current state: LoadIcsSources + BuildIcsCalendar.
QByteArray ExportIcsText(const IcsExportOptions &options, QString *error = nullptr, QStringList *warnings = nullptr);

// The calendar page's "导出到日历文件…": the calendar of the data folder's current state
// written atomically to `file`. False with a reason (in Chinese, for a message box) when the
// range is bad, there is no event (RFC 5545 wants at least one component) or the file cannot
// be written. Stores that could not be read are named in `warnings`; the rest is still exported.
bool ExportIcsFile(const QString &file, const IcsExportOptions &options, QString *error = nullptr,
                   QStringList *warnings = nullptr);

// The reason given for a calendar without events: "没有可导出的事件".
QString IcsNoEventsText();
// True when the calendar text holds at least one event.
bool IcsHasEvents(const QByteArray &calendar);
// Writes a calendar text atomically to `file` (its folder made when missing). False with a
// reason in Chinese when the calendar has no event or the file cannot be written; the old
// file is then unchanged.
bool WriteIcsFile(const QString &file, const QByteArray &calendar, QString *error = nullptr);

// A lunar monthly (kind 4) or yearly (kind 5) task's rule in the RFC 7529 form; empty for
// any other task. The sync writes the same rule and days as the export.
QString LunarTaskRule(const TaskItem &task);
struct LunarTaskDay
{
    QDate date;
    QString suffix; // names the day in its series: "-2027" (yearly), "-2027-08" (monthly)
};
// The task's days in the lunar years `fromLunarYear`..`toLunarYear`, in order, as the runner
// takes them (a day the month lacks gives its last day); stops at a year the calendar lacks.
QList<LunarTaskDay> LunarTaskDays(const TaskItem &task, int fromLunarYear, int toLunarYear);

// ---- pieces, public for the tests ----

// RFC 5545 TEXT escaping: backslash, semicolon, comma, line breaks as \n; other control
// characters dropped.
QString IcsEscapeText(const QString &text);
// One content line folded at 75 octets, each physical line ended by CR LF.
QByteArray IcsFoldLine(const QByteArray &line);
// Removes the DTSTAMP lines (to compare two exports).
QByteArray IcsWithoutStamps(const QByteArray &calendar);
