// sync: the todo list, the day memos and the reminder tasks with the CalDAV server of [Sync] Url.
#include "cli/Commands.h"

#include "core/Common.h"
#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "sync/CalDavClient.h"
#include "sync/SyncEngine.h"
#include "tasks/SecretStore.h"

#include <QDir>
#include <QLockFile>
#include <QTextStream>

// sync [--data-dir DIR] [--password-stdin] [--calendars]
int CmdSync(const QStringList &args)
{
    QString dataDir;
    bool passwordFromStdin = false, listCalendars = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i] == QLatin1String("--password-stdin"))
            passwordFromStdin = true;
        else if (args[i] == QLatin1String("--calendars"))
            listCalendars = true;
        else
            return CliFail(
                QStringLiteral("usage: horalune-cli sync [--data-dir DIR] [--password-stdin] [--calendars]"), 2);
    }
    InitPaths(dataDir);
    const ConfigStore config;
    const QUrl server(config.ReadString(Cfg::SyncUrl).trimmed());
    const QString user = config.ReadString(Cfg::SyncUser).trimmed();
    if (server.isEmpty() || !server.isValid() || server.host().isEmpty())
        return CliFail(QStringLiteral("同步失败：未设置服务器（Config.ini 的 [Sync] Url）"), 1);
    // A login sent over plain http could be read on the way.
    if (!user.isEmpty() && !LoginSafeOver(server))
        return CliFail(QStringLiteral("同步失败：需要登录的同步服务器须用 https:// 地址"), 1);

#ifdef HORALUNE_HAVE_KEYCHAIN
    KeychainSecretStore keyring;
    if (passwordFromStdin) {
        // From standard input, never the command line, where other users could read it.
        QTextStream in(stdin);
        QString error;
        if (!keyring.Write(QString::fromLatin1(SyncSecretOwner), QString::fromLatin1(SyncSecretKey), in.readLine(),
                           &error))
            return CliFail(QStringLiteral("无法把密码存入密钥环：") + error, 1);
    }
    auto password = [&keyring]() {
        return keyring.Read(QString::fromLatin1(SyncSecretOwner), QString::fromLatin1(SyncSecretKey));
    };
#else
    if (passwordFromStdin)
        return CliFail(QStringLiteral("此版本没有密钥环支持，无法保存密码"), 1);
    auto password = []() { return QString(); };
#endif

    // The calendars to choose from: path, components, shown name.
    if (listCalendars) {
        CalDavClient client(server, user, password);
        QUrl home;
        QList<DavCalendar> calendars;
        QString error;
        if (!client.Discover(&home, &error) || !client.Calendars(home, &calendars, &error))
            return CliFail(QStringLiteral("无法读取日历列表：") + error, 1);
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        for (const DavCalendar &c : calendars)
            out << c.url.path() << '\t' << c.components.join(QLatin1Char(',')) << '\t'
                << QString(c.displayName).replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
                << '\n';
        return 0;
    }

    // One sync of a data folder at a time; a lock left by a killed run is taken over.
    QDir().mkpath(AppPath + QStringLiteral("Data/Sync"));
    QLockFile lock(AppPath + QStringLiteral("Data/Sync/sync.lock"));
    if (!lock.tryLock(0))
        return CliFail(QStringLiteral("同步失败：另一个同步正在进行"), 1);

    CalDavClient client(server, user, password);
    SyncEngine engine(AppPath, client, server);
    engine.ChooseCalendar(ItemMapping::Todo, config.ReadString(Cfg::SyncTodoCalendar));
    engine.ChooseCalendar(ItemMapping::Memo, config.ReadString(Cfg::SyncMemoCalendar));
    engine.ChooseCalendar(ItemMapping::Reminder, config.ReadString(Cfg::SyncReminderCalendar));
    SyncCounts counts;
    QString error;
    // The result goes to the program's log as well.
    if (!engine.Run(&counts, &error)) {
        WriteLog(error);
        return CliFail(error, 1);
    }
    const QString summary = SyncEngine::Summary(counts);
    WriteLog(summary);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << summary << "\n";
    return 0;
}
