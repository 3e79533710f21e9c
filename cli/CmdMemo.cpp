// memo DATE [TEXT]: the memo of a day, read or set (an empty TEXT removes it).
#include "cli/Commands.h"

#include "calendar/CalendarStore.h"
#include "core/Common.h"
#include "core/Globals.h"
#include "core/IniFile.h"

#include <QTextStream>

int CmdMemo(const QStringList &args)
{
    QString dataDir;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            return CliFail(QStringLiteral("usage: horalune-cli memo DATE [TEXT] [--data-dir DIR]"));
        else
            rest << args[i];
    }
    if (rest.isEmpty() || rest.size() > 2)
        return CliFail(QStringLiteral("usage: horalune-cli memo DATE [TEXT] [--data-dir DIR]"));
    QDate day;
    if (!TryStrToDateFixed(rest[0], day))
        return CliFail(QStringLiteral("'%1' 不是有效的日期").arg(rest[0]));
    InitPaths(dataDir);

    // A damaged store is left for the program to keep aside; nothing here writes over it.
    IniFile probe;
    QString reason;
    if (probe.Load(MemoPath, &reason) == IniFile::LoadStatus::Bad)
        return CliFail(QStringLiteral("读取备注文件出错! %1；备注文件未改动").arg(reason), 1);

    if (rest.size() == 1) {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        const QStringList memos =
            MemosOfDay(probe.SectionValues(QStringLiteral("Memo")), day.year(), day.month(), day.day());
        for (const QString &m : memos)
            out << QString(m).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
        return 0;
    }
    QString message;
    if (!SaveMemo(MemoPath, day, rest[1], &message))
        return CliFail(message, 1);
    return 0;
}
