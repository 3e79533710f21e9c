// ics: the lunar calendar export of the data folder, the terminal twin of the calendar
// page's "导出到日历文件…" (both go through ExportIcsText and WriteIcsFile). Stricter than
// the page, which warns about a store it could not read and still writes: here that is an
// error and nothing is written.
#include "cli/Commands.h"

#include "core/Globals.h"
#include "tasks/IcsExport.h"

#include <QTextStream>

#include <cstdio>

namespace {

const char *const Usage = "usage: horalune-cli ics [--from YEAR] [--to YEAR] [--festivals] [--terms] [--memos] "
                          "[--tasks] [--holidays] [--data-dir DIR] [-o FILE]";

bool YearArg(const QString &text, int &year)
{
    bool ok = false;
    year = text.toInt(&ok);
    return ok && text.size() == 4;
}

} // namespace

int CmdIcs(const QStringList &args)
{
    IcsExportOptions options;
    QStringList kinds;
    QString dataDir, outFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            int year = 0;
            if (!value(v) || !YearArg(v, year))
                return CliFail(QStringLiteral("%1 needs a four-digit year").arg(a));
            (a == QLatin1String("--from") ? options.FromYear : options.ToYear) = year;
        } else if (a.startsWith(QLatin1String("--")) && IcsExportOptions::KindNames().contains(a.mid(2))) {
            kinds.append(a.mid(2));
        } else if (a == QLatin1String("--holidays")) {
            options.Holidays = true;
        } else if (a == QLatin1String("--data-dir")) {
            if (!value(dataDir))
                return CliFail(QStringLiteral("--data-dir needs a folder"));
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            dataDir = a.mid(11);
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!value(outFile) || outFile.isEmpty())
                return CliFail(QStringLiteral("-o needs a file"));
        } else {
            return CliFail(QString::fromLatin1(Usage));
        }
    }
    // Only --to: from this year, unless that lies after it.
    if (options.ToYear && !options.FromYear) {
        IcsExportOptions probe;
        int from = 0, to = 0;
        IcsYearRange(probe, from, to);
        options.FromYear = qMin(from, options.ToYear);
    }
    options.SetKinds(kinds.join(QLatin1Char(',')));
    // "--holidays" alone is the official calendar alone.
    if (options.Holidays && kinds.isEmpty())
        options.Festivals = options.SolarTerms = options.Memos = options.Tasks = false;

    InitPaths(dataDir);
    QString error;
    QStringList warnings;
    const QByteArray text = ExportIcsText(options, &error, &warnings);
    // A partial calendar would look complete to whoever imports it: nothing is written
    // unless every store was read.
    if (!warnings.isEmpty()) {
        for (const QString &w : std::as_const(warnings))
            QTextStream(stderr) << "horalune-cli: " << w << "\n";
        return CliFail(QStringLiteral("数据文件无法读取，未导出"));
    }
    if (text.isEmpty())
        return CliFail(error);
    if (!IcsHasEvents(text))
        return CliFail(IcsNoEventsText());
    if (!outFile.isEmpty())
        return WriteIcsFile(outFile, text, &error) ? 0 : CliFail(error);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : CliFail(QStringLiteral("cannot write to standard output"));
}
