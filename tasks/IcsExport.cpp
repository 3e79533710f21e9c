#include "tasks/IcsExport.h"

#include "calendar/LunarCalendar.h"
#include "calendar/OfficialHolidays.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Common.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

const QString Domain = QStringLiteral("@horalune");

// Kinds in the order their events are listed on one day.
enum EventOrder { oFestival = 0, oTerm = 1, oTask = 2, oMemo = 3, oHoliday = 4 };

struct IcsEvent
{
    QDate date;
    int order = 0;
    QString uid;     // without the domain; made unique when written
    QString series;  // X-HORALUNE-SERIES
    QString summary;
    QString description;
    QString category;
    QString lunarRule; // X-HORALUNE-LUNAR-RRULE, empty for none
};

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString FromStd(const std::string &s) { return QString::fromStdString(s); }

QString LunarText(const QDate &date) { return QStringLiteral("农历") + FromStd(LunarMonthDayText(DateOfYMD(date.year(), date.month(), date.day()))); }

// A short stable name of an identity: the first 16 hex digits of its SHA-1.
QString Hash16(const QString &identity)
{
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// "m.d" of a lunar festival as written in the store (leading zeros allowed).
bool MonthDayOf(const QString &text, int &month, int &day)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    month = parts[0].toInt(&ok1);
    day = parts[1].toInt(&ok2);
    return ok1 && ok2 && month >= 1 && month <= 12 && day >= 1 && day <= 30;
}

QString FeastIdentity(const FestivalRule &f)
{
    QString id = QString::number(f.kind) + QLatin1Char('|') + f.name + QLatin1Char('|');
    if (f.kind == FestivalRule::WeekRule)
        id += QStringLiteral("%1|%2|%3").arg(f.month).arg(f.weekNumber).arg(f.weekday);
    else
        id += f.date.trimmed();
    return id;
}

// RFC 7529 rule of a lunar festival as the calendar matches it (LunarFeastFallsOn): its
// month, not the month's leap repetition; day 30 falls back to day 29 in a short month.
QString FeastLunarRule(const FestivalRule &f)
{
    int m = 0, d = 0;
    if (!MonthDayOf(f.date, m, d))
        return {};
    QString rule = QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2").arg(m).arg(d);
    if (d == 30)
        rule += QStringLiteral(";SKIP=BACKWARD");
    return rule;
}

QString WeekRuleText(const FestivalRule &f)
{
    static const char *const Nth[5] = {"第一个", "第二个", "第三个", "第四个", "最后一个"};
    static const char *const Day[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    if (f.weekNumber < 1 || f.weekNumber > 5 || f.weekday < 1 || f.weekday > 7)
        return {};
    return QStringLiteral("%1月").arg(f.month) + QString::fromUtf8(Nth[f.weekNumber - 1]) +
           QString::fromUtf8(Day[f.weekday - 1]);
}

void AddFestivalsAndTerms(const IcsExportOptions &o, const FestivalRules &feasts, int from, int to, QList<IcsEvent> &out)
{
    QList<FestivalRule> active;
    QStringList hashes, rules;
    for (const FestivalRule &f : feasts) {
        if (!f.enabled || f.kind < FestivalRule::Lunar || f.kind > FestivalRule::WeekRule)
            continue;
        active.append(f);
        hashes.append(Hash16(FeastIdentity(f)));
        rules.append(f.kind == FestivalRule::Lunar ? FeastLunarRule(f) : QString());
    }
    const double first = DateOfYMD(from, 1, 1), last = DateOfYMD(to, 12, 31);
    LunarCalendar conv(first);
    for (double day = first; day <= last; day += 1) {
        conv.SetDate(day);
        const ChineseLunarDate &l = conv.LunarDate();
        const QDate date = QDateOfValue(day);
        if (o.Festivals) {
            for (qsizetype i = 0; i < active.size(); ++i) {
                const FestivalRule &f = active[i];
                IcsEvent e;
                if (f.kind == FestivalRule::Lunar) {
                    if (!LunarFeastFallsOn(f, l))
                        continue;
                    // Never on a leap month's day (LunarFeastFallsOn), so one instance a year.
                    e.uid = QStringLiteral("feast-%1-%2").arg(hashes[i]).arg(l.lYear());
                    e.lunarRule = rules[i];
                    e.description = LunarText(date);
                } else {
                    if (!SolarFeastFallsOn(f, day))
                        continue;
                    e.uid = QStringLiteral("feast-%1-%2").arg(hashes[i]).arg(date.year());
                    e.description = f.kind == FestivalRule::WeekRule ? WeekRuleText(f) + QStringLiteral("，") + LunarText(date)
                                                                  : LunarText(date);
                }
                e.date = date;
                e.order = oFestival;
                e.series = QStringLiteral("feast-") + hashes[i];
                e.summary = f.name;
                e.category = QStringLiteral("节日");
                out.append(e);
            }
        }
        if (o.SolarTerms) {
            const int term = SolarTermIndex(day);
            if (term >= 0) {
                IcsEvent e;
                e.date = date;
                e.order = oTerm;
                e.uid = QStringLiteral("term-%1-%2").arg(date.year()).arg(term, 2, 10, QLatin1Char('0'));
                e.series = QStringLiteral("term-%1").arg(term, 2, 10, QLatin1Char('0'));
                e.summary = QString::fromUtf8(SolarTermNames[term].data(), qsizetype(SolarTermNames[term].size()));
                e.description = LunarText(date);
                e.category = QStringLiteral("节气");
                out.append(e);
            }
        }
    }
}

void AddMemos(const QStringList &memos, int from, int to, QList<IcsEvent> &out)
{
    QSet<QDate> seen;
    for (const QString &line : memos) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QDate d;
        if (!TryStrToDateFixed(line.left(eq).trimmed(), d) || d.year() < from || d.year() > to)
            continue;
        // A day has one memo; the first entry wins, as everywhere the program reads memos.
        if (seen.contains(d))
            continue;
        const QString text = HexToMemo(line.mid(eq + 1)).join(QLatin1Char('\n')).trimmed();
        if (text.isEmpty())
            continue;
        seen.insert(d);
        QString title;
        for (const QString &l : text.split(QLatin1Char('\n'))) {
            if (!l.trimmed().isEmpty()) {
                title = l.trimmed();
                break;
            }
        }
        IcsEvent e;
        e.date = d;
        e.order = oMemo;
        e.uid = QStringLiteral("memo-") + d.toString(QStringLiteral("yyyyMMdd"));
        e.series = e.uid;
        e.summary = title;
        e.description = text;
        e.category = QStringLiteral("备注");
        out.append(e);
    }
}

QString TaskKey(const QString &id)
{
    static const QRegularExpression guid(QStringLiteral("^\\{?([0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12})\\}?$"));
    const auto m = guid.match(id.trimmed());
    return m.hasMatch() ? m.captured(1).toLower() : Hash16(id);
}

void AddTasks(const QList<TaskItem> &tasks, int from, int to, QList<IcsEvent> &out)
{
    const QDate first(from, 1, 1), last(to, 12, 31);
    for (const TaskItem &t : tasks) {
        const int kind = TaskInt(t.P(TP::ScheduleKind), -1);
        if (t.ID.isEmpty() || t.Name.isEmpty() || !TaskFlag(t.P(TP::Lunar)) || (kind < 4 || kind > 6) ||
            t.P(TP::State) == TaskWords::Stopped)
            continue;
        const QString key = TaskKey(t.ID);
        const QString time = t.P(TP::SchedB).trimmed();
        const QString windowStart = t.P(TP::WindowStart).trimmed();
        const QString windowEnd = t.P(TP::WindowEnd).trimmed();
        const bool noEnd = TaskFlag(t.P(TP::NoEnd));
        QString description = ScheduleDisplayText(t);
        if (t.IsReminder()) {
            const QString text = HexToMemo(t.P(TP::ReminderText)).join(QLatin1Char('\n')).trimmed();
            if (!text.isEmpty())
                description += QLatin1Char('\n') + text;
        }
        // The run moment as the runner compares it with the task's window.
        auto inWindow = [&](const QDate &d) {
            const QString moment = d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time;
            if (!windowStart.isEmpty() && moment < windowStart)
                return false;
            return noEnd || windowEnd.isEmpty() || moment <= windowEnd;
        };
        auto add = [&](const QDate &d, const QString &suffix, const QString &rule) {
            if (d < first || d > last || !inWindow(d))
                return;
            IcsEvent e;
            e.date = d;
            e.order = oTask;
            e.uid = QStringLiteral("task-") + key + suffix;
            e.series = QStringLiteral("task-") + key;
            e.summary = t.Name;
            e.description = description;
            e.category = QStringLiteral("任务");
            e.lunarRule = rule;
            out.append(e);
        };
        if (kind == 6) {
            try {
                const QStringList ymd = t.P(TP::SchedA).trimmed().split(QLatin1Char('-'));
                if (ymd.size() == 3)
                    add(LunarScheduleDate(TaskInt(ymd[0], 0), TaskInt(ymd[1], 0), TaskInt(ymd[2], 0)), QString(),
                        QString());
            } catch (const std::exception &) {
                // A date the calendar cannot give (outside its years): nothing to show.
            }
            continue;
        }
        const QString rule = LunarTaskRule(t);
        for (const LunarTaskDay &day : LunarTaskDays(t, std::max(from - 1, MinYear), std::min(to, MaxYear)))
            add(day.date, day.suffix, rule);
    }
}

QByteArray Line(const char *name, const QString &value) { return QByteArray(name) + ':' + value.toUtf8(); }

// The decreed days of the official calendar: "春节 休" on each day of a holiday period,
// "调休上班" on a make-up workday. Years without a notice add nothing.
void AddHolidays(int from, int to, QList<IcsEvent> &out)
{
    const OfficialHolidays &table = OfficialHolidays::Shared();
    for (QDate date(from, 1, 1); date.year() <= to; date = date.addDays(1)) {
        const OfficialHolidays::Day day = table.Of(date);
        if (day.mark == OfficialHolidays::Mark::None)
            continue;
        IcsEvent e;
        e.date = date;
        e.order = oHoliday;
        e.uid = QStringLiteral("holiday-") + date.toString(QStringLiteral("yyyyMMdd"));
        e.series = QStringLiteral("holiday");
        e.summary = day.mark == OfficialHolidays::Mark::Rest ? day.name + QStringLiteral(" 休") : QStringLiteral("调休上班");
        e.description = OfficialHolidays::DayText(day, false);
        if (day.mark == OfficialHolidays::Mark::Work)
            e.description += QStringLiteral("（") + day.name + QStringLiteral("）");
        e.category = QStringLiteral("法定节假日");
        out.append(e);
    }
}

} // namespace

// ---- lunar task series ----

QString LunarTaskRule(const TaskItem &t)
{
    if (!TaskFlag(t.P(TP::Lunar)))
        return {};
    const int kind = TaskInt(t.P(TP::ScheduleKind), -1);
    const int d = TaskInt(t.P(TP::SchedA), 0);
    if ((kind != 4 && kind != 5) || d < 1 || d > 31)
        return {};
    const int ruleDay = std::min(d, 30);
    if (kind == 5) {
        const int m = TaskInt(t.P(TP::SchedC), 0);
        if (m < 1 || m > 12)
            return {};
        return QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=%1%2;BYMONTHDAY=%3;SKIP=BACKWARD")
            .arg(m)
            .arg(TaskFlag(t.P(TP::LunarLeap)) ? QStringLiteral("L") : QString())
            .arg(ruleDay);
    }
    // Monthly lunar schedules pass over leap months: months 1..12 only.
    return QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=%1;SKIP=BACKWARD")
        .arg(ruleDay);
}

QList<LunarTaskDay> LunarTaskDays(const TaskItem &t, int fromLunarYear, int toLunarYear)
{
    QList<LunarTaskDay> out;
    if (LunarTaskRule(t).isEmpty())
        return out;
    const int kind = TaskInt(t.P(TP::ScheduleKind), -1);
    const int d = TaskInt(t.P(TP::SchedA), 0);
    try {
        if (kind == 5) {
            const int m = TaskInt(t.P(TP::SchedC), 0);
            const bool leap = TaskFlag(t.P(TP::LunarLeap));
            for (int ly = fromLunarYear; ly <= toLunarYear; ++ly)
                out.append({LunarScheduleDate(ly, m, d, leap), QStringLiteral("-%1").arg(ly)});
        } else {
            for (int ly = fromLunarYear; ly <= toLunarYear; ++ly)
                for (int m = 1; m <= 12; ++m)
                    out.append({LunarScheduleDate(ly, m, d),
                                QStringLiteral("-%1-%2").arg(ly).arg(m, 2, 10, QLatin1Char('0'))});
        }
    } catch (const std::exception &) {
        // A date the calendar cannot give (outside its years): the days before it.
    }
    return out;
}

// ---- options ----

QStringList IcsExportOptions::KindNames()
{
    return {QStringLiteral("festivals"), QStringLiteral("terms"), QStringLiteral("memos"), QStringLiteral("tasks")};
}

bool IcsExportOptions::SetKinds(const QString &names, QString *error)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList list = names.split(separators, Qt::SkipEmptyParts);
    bool kinds[4] = {false, false, false, false};
    for (const QString &n : list) {
        const qsizetype i = KindNames().indexOf(n.toLower());
        if (i < 0) {
            SetError(error, n);
            return false;
        }
        kinds[i] = true;
    }
    const bool all = list.isEmpty();
    Festivals = all || kinds[0];
    SolarTerms = all || kinds[1];
    Memos = all || kinds[2];
    Tasks = all || kinds[3];
    return true;
}

QString IcsExportOptions::KindsText() const
{
    QStringList out;
    const bool kinds[4] = {Festivals, SolarTerms, Memos, Tasks};
    for (int i = 0; i < 4; ++i)
        if (kinds[i])
            out.append(KindNames().at(i));
    return out.join(QLatin1Char(','));
}

bool IcsYearRange(const IcsExportOptions &options, int &from, int &to, QString *error)
{
    const int thisYear = (options.Today.isValid() ? options.Today : QDate::currentDate()).year();
    from = options.FromYear ? options.FromYear : thisYear;
    to = options.ToYear ? options.ToYear : from + 2;
    if (to < from) {
        SetError(error, QStringLiteral("结束年份 %1 早于起始年份 %2").arg(to).arg(from));
        return false;
    }
    if (from < MinYear || to > MaxYear) {
        SetError(error, QStringLiteral("年份须在 %1 至 %2 之间").arg(MinYear).arg(MaxYear));
        return false;
    }
    return true;
}

// ---- text pieces ----

QString IcsEscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u';': out += QStringLiteral("\\;"); break;
        case u',': out += QStringLiteral("\\,"); break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\\n");
            break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += c; break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                break; // no control characters in TEXT
            out += c;
        }
    }
    return out;
}

QByteArray IcsFoldLine(const QByteArray &line)
{
    QByteArray out;
    qsizetype pos = 0;
    bool firstLine = true;
    while (true) {
        const qsizetype room = firstLine ? 75 : 74; // a continuation line starts with a blank
        if (line.size() - pos <= room) {
            if (!firstLine)
                out += ' ';
            out += line.mid(pos);
            out += "\r\n";
            return out;
        }
        qsizetype cut = pos + room;
        // Never inside a UTF-8 sequence: back up over continuation bytes.
        while (cut > pos && (quint8(line[cut]) & 0xC0) == 0x80)
            --cut;
        if (!firstLine)
            out += ' ';
        out += line.mid(pos, cut - pos);
        out += "\r\n";
        pos = cut;
        firstLine = false;
    }
}

QByteArray IcsWithoutStamps(const QByteArray &calendar)
{
    QByteArray out;
    for (const QByteArray &l : calendar.split('\n'))
        if (!l.startsWith("DTSTAMP:"))
            out += l + '\n';
    return out;
}

// ---- the calendar ----

QByteArray BuildIcsCalendar(const IcsExportOptions &options, const IcsExportSources &sources, QString *error)
{
    int from = 0, to = 0;
    if (!IcsYearRange(options, from, to, error))
        return {};
    QList<IcsEvent> events;
    if (options.Festivals || options.SolarTerms)
        AddFestivalsAndTerms(options, sources.Feasts, from, to, events);
    if (options.Tasks)
        AddTasks(sources.Tasks, from, to, events);
    if (options.Memos)
        AddMemos(sources.Memos, from, to, events);
    if (options.Holidays)
        AddHolidays(from, to, events);
    std::stable_sort(events.begin(), events.end(), [](const IcsEvent &a, const IcsEvent &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.order != b.order)
            return a.order < b.order;
        return a.uid < b.uid;
    });

    const QDateTime stamp = (options.Stamp.isValid() ? options.Stamp : QDateTime::currentDateTimeUtc()).toUTC();
    const QString stampText = stamp.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));

    QByteArray out;
    auto put = [&out](const QByteArray &line) { out += IcsFoldLine(line); };
    put("BEGIN:VCALENDAR");
    put("VERSION:2.0");
    put("PRODID:-//Horalune//Horalune Lunar Calendar//ZH");
    put("CALSCALE:GREGORIAN");
    put("METHOD:PUBLISH");
    put(Line("X-WR-CALNAME", IcsEscapeText(QStringLiteral("Horalune 农历"))));
    QSet<QString> uids;
    for (const IcsEvent &e : std::as_const(events)) {
        QString uid = e.uid;
        for (int n = 2; uids.contains(uid); ++n)
            uid = e.uid + QStringLiteral("-%1").arg(n);
        uids.insert(uid);
        put("BEGIN:VEVENT");
        put(Line("UID", uid + Domain));
        put(Line("DTSTAMP", stampText));
        put(Line("DTSTART;VALUE=DATE", e.date.toString(QStringLiteral("yyyyMMdd"))));
        put(Line("DTEND;VALUE=DATE", e.date.addDays(1).toString(QStringLiteral("yyyyMMdd"))));
        put(Line("SUMMARY", IcsEscapeText(e.summary)));
        if (!e.description.isEmpty())
            put(Line("DESCRIPTION", IcsEscapeText(e.description)));
        put(Line("CATEGORIES", IcsEscapeText(e.category)));
        put("TRANSP:TRANSPARENT");
        put(Line("X-HORALUNE-SERIES", e.series + Domain));
        if (!e.lunarRule.isEmpty())
            put(Line("X-HORALUNE-LUNAR-RRULE;VALUE=RECUR", e.lunarRule));
        put("END:VEVENT");
    }
    put("END:VCALENDAR");
    return out;
}

// ---- the data folder ----

IcsExportSources LoadIcsSources(QStringList *warnings)
{
    IcsExportSources s;
    auto warn = [warnings](const QString &text) {
        if (warnings)
            warnings->append(text);
    };

    const QString feastFile = DateMgr ? DateMgr->FeastFile() : AppPath + QStringLiteral("Data/Feast.dat");
    if (!QFile::exists(feastFile)) {
        s.Feasts = DefaultFeastList(); // what the program starts with
    } else {
        QString error;
        if (!LoadFeastFile(feastFile, s.Feasts, &error))
            warn(QStringLiteral("读取节日列表出错! ") + error);
    }

    IniFile ini;
    QString reason;
    if (ini.Load(MemoPath, &reason) == IniFile::LoadStatus::Bad)
        warn(QStringLiteral("读取备注文件出错! ") + reason);
    else
        s.Memos = ini.SectionValues(QStringLiteral("Memo"));

    const QString taskFile = TaskMgr ? TaskMgr->TaskFile() : TaskPath;
    QFile f(taskFile);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            warn(QStringLiteral("加载任务列表出错 ") + f.errorString());
        } else {
            const QByteArray bytes = f.readAll();
            TaskDocument doc;
            QString error;
            if (!bytes.trimmed().isEmpty() && !doc.Parse(bytes, &error)) {
                warn(QStringLiteral("加载任务列表出错 ") + error);
            } else if (const TaskNode *usingNode = doc.FindSection(QStringLiteral("Using"))) {
                for (const TaskNode &n : usingNode->Children)
                    s.Tasks.append(TaskFromText(n.Name, n.Text));
            }
        }
    }
    return s;
}

QByteArray ExportIcsText(const IcsExportOptions &options, QString *error, QStringList *warnings)
{
    int from = 0, to = 0;
    if (!IcsYearRange(options, from, to, error))
        return {};
    return BuildIcsCalendar(options, LoadIcsSources(warnings), error);
}

QString IcsNoEventsText() { return QStringLiteral("没有可导出的事件"); }

bool IcsHasEvents(const QByteArray &calendar) { return calendar.contains("\r\nBEGIN:VEVENT\r\n"); }

bool WriteIcsFile(const QString &file, const QByteArray &calendar, QString *error)
{
    if (!IcsHasEvents(calendar)) {
        SetError(error, IcsNoEventsText());
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(calendar) != calendar.size() || !out.commit()) {
        SetError(error, QStringLiteral("无法写入文件 %1：%2").arg(file, out.errorString()));
        return false;
    }
    return true;
}

bool ExportIcsFile(const QString &file, const IcsExportOptions &options, QString *error, QStringList *warnings)
{
    const QByteArray text = ExportIcsText(options, error, warnings);
    return !text.isEmpty() && WriteIcsFile(file, text, error);
}
