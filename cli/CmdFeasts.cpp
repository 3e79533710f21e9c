// festivals sub-command over the festival store.
#include "cli/Commands.h"

#include "calendar/CalendarStore.h"
#include "calendar/FestivalText.h"
#include "core/Globals.h"

#include <QFile>
#include <QTextStream>

// festivals list|export FILE|import FILE [--data-dir DIR]
int CmdFeasts(const QStringList &args)
{
    const QString usage = QStringLiteral("usage: horalune-cli festivals list|export FILE|import FILE [--data-dir DIR]");
    QString dataDir;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            return CliFail(usage);
        else
            rest << args[i];
    }
    const QString verb = rest.value(0);
    const bool withFile = verb == QLatin1String("export") || verb == QLatin1String("import");
    if (!(verb == QLatin1String("list") && rest.size() == 1) && !(withFile && rest.size() == 2))
        return CliFail(usage);

    InitPaths(dataDir);
    CalendarStore mgr;
    if (verb == QLatin1String("import")) {
        // The whole file is read before the store is touched.
        FestivalRules list;
        QString error;
        if (!LoadFeastFile(rest[1], list, &error))
            return CliFail(QStringLiteral("导入节日列表出错! %1；节日文件未改动").arg(error));
        for (const FestivalRule &f : std::as_const(list))
            if (!IsValidFeastName(f.name))
                return CliFail(QStringLiteral("导入节日列表出错! 节日名称“%1”无效；节日文件未改动").arg(f.name));
        FestivalRules current;
        if (QFile::exists(mgr.FeastFile()) && !LoadFeastFile(mgr.FeastFile(), current)) {
            const QString kept = KeepAside(mgr.FeastFile());
            if (kept.isEmpty())
                return CliFail(QStringLiteral("原节日文件无法读取，也未能另存，未写入"));
            QTextStream(stderr) << "horalune-cli: 原节日文件无法读取，已另存为 " << kept << "\n";
        }
        if (!SaveFeastFile(mgr.FeastFile(), list, &error))
            return CliFail(QStringLiteral("保存节日列表出错! ") + error);
        return 0;
    }

    mgr.OnError = [](const QString &message) { QTextStream(stderr) << "horalune-cli: " << message << "\n"; };
    if (!mgr.LoadFeasts())
        return 2;
    if (verb == QLatin1String("export")) {
        QString error;
        if (!SaveFeastFile(rest[1], mgr.FeastList, &error))
            return CliFail(QStringLiteral("导出节日列表出错! ") + error);
        return 0;
    }
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (const FestivalRule &f : std::as_const(mgr.FeastList))
        out << f.name << '\t' << FeastRuleText(f) << '\t' << f.startYear << '\t' << (f.enabled ? 1 : 0) << "\n";
    return 0;
}
