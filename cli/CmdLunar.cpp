#include <QDate>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "core/Globals.h"
#include "calendar/LunarCalendar.h"
#include "calendar/CalendarStore.h"

namespace {

// Strict "yyyy-mm-dd" of a real Gregorian day inside the supported range.
bool ParseDay(const QString &text, double &date, QString &error)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = form.match(text);
    const QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!d.isValid()) {
        error = QStringLiteral("'%1' is not a date of the form yyyy-mm-dd").arg(text);
        return false;
    }
    date = DateOfYMD(d.year(), d.month(), d.day());
    if (!IsSupportedDate(date)) {
        error = QStringLiteral("%1 is outside the supported range 1900-01-01 to 2100-12-31").arg(text);
        return false;
    }
    return true;
}

} // namespace

// One tab-separated line per Gregorian day from FROM to TO (inclusive).
int CmdLunar(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        return CliFail(QStringLiteral("usage: horalune-cli lunar FROM [TO]"));
    double from = 0, to = 0;
    QString error;
    if (!ParseDay(args[0], from, error))
        return CliFail(error);
    to = from;
    if (args.size() == 2 && !ParseDay(args[1], to, error))
        return CliFail(error);
    if (to < from)
        return CliFail(QStringLiteral("TO lies before FROM"));

    LunarCalendar conv(from);
    std::string out;
    for (double n = from; n <= to; n += 1) {
        conv.SetDate(n);
        const ChineseLunarDate &l = conv.LunarDate();
        int y, m, d;
        YMDOfDate(n, y, m, d);
        char head[64];
        std::snprintf(head, sizeof head, "%04d-%02d-%02d\t%d\t%d\t%d\t%d\t%d\t%d\t", y, m, d, l.lYear(), l.lMonth(),
                      l.lDay(), l.FlagLeapMonth() ? 1 : 0, SolarTermIndex(n), LunarMonthDayCode(n));
        out += head;
        for (std::string_view field : {l.cYear(), l.cMonth(), l.cDay(), l.AnimalYear()}) {
            out += field;
            out += '\t';
        }
        out += LunarMonthDayText(n);
        out += '\n';
        if (out.size() > 60000) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The calendar hint of one day: GetDayInfo over the data folder's festivals and memos.
int CmdDay(const QStringList &args)
{
    QString dataDir, day;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i].startsWith(QLatin1String("--data-dir=")))
            dataDir = args[i].mid(11);
        else if (day.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            day = args[i];
        else
            return CliFail(QStringLiteral("usage: horalune-cli day DATE [--data-dir DIR]"));
    }
    if (day.isEmpty())
        return CliFail(QStringLiteral("usage: horalune-cli day DATE [--data-dir DIR]"));
    double date = 0;
    QString error;
    if (!ParseDay(day, date, error))
        return CliFail(error);

    InitPaths(dataDir);
    CalendarStore mgr;
    mgr.OnError = [](const QString &message) { QTextStream(stderr) << "horalune-cli: " << message << "\n"; };
    MemoList = ReadMemoList(MemoPath);
    int y, m, d;
    YMDOfDate(date, y, m, d);
    const QString info = mgr.GetDayInfo(QString::number(y), QString::number(m), QString::number(d));
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << QString(info).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return 0;
}
