// Program entry: shared state, single instance, start password, main window.
#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/SessionType.h"
#include "core/Globals.h"
#include "app/main/MainWindow.h"
#include "app/access/AccessGate.h"
#include "core/ConfigStore.h"
#include "ui/WindowHelpers.h"
#include "ui/QtTranslations.h"
#include "calendar/CalendarStore.h"
#include "tasks/TaskStore.h"
#include "tasks/IcsFeed.h"
#include "app/tasks/TaskWiring.h"
#include "app/reminders/ReminderWiring.h"
#include "app/dbus/ScriptingService.h"
#include "platform/LogindWatcher.h"
#include "core/WeatherExchange.h"
#include "desk/DeskWidgetManager.h"
#include "desk/weather/DeskWeatherWidget.h"
#include "platform/SingleInstance.h"
#include "plugins/host/PluginManager.h"

static QStringList s_badFileMessages;

// Shared state, in the order the managers depend on each other.
static void InitSharedStateOnStart(const QString &dataDir)
{
    try {
        InitPaths(dataDir);
        AppClosing = false;
        ConfigStore::OnBadFile = [](const QString &msg) {
            s_badFileMessages << msg;
            WriteLog(msg);
        };
        CfgMgr = new ConfigStore();
        TaskMgr = new TaskStore();
        PlugMgr = new PluginManager();
        DateMgr = new CalendarStore();
        TaskMgr->ConvertLegacyTasks();
    } catch (...) {
        // The program goes on with whatever was created.
    }
    if (!CfgMgr)
        CfgMgr = new ConfigStore();
    if (!TaskMgr)
        TaskMgr = new TaskStore();
}

static void FreeSharedState()
{
    // Plug-ins go first: they hold on to the settings store and the paths.
    delete PlugMgr;
    PlugMgr = nullptr;
    delete CfgMgr;
    CfgMgr = nullptr;
    delete TaskMgr;
    TaskMgr = nullptr;
    delete DateMgr;
    DateMgr = nullptr;
    WriteLog(">>>程序已经关闭");
}

// --help and --version answer on the terminal and end: no display, no window, no file.
static bool AnswerOnTerminal(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Horalune (Velmora) %s\n", HORALUNE_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("用法: Horalune [Boot] [--data-dir 目录] [--no-plugins]\n"
                        "  Boot             开机自动启动时使用：运行开机任务\n"
                        "  --data-dir 目录  数据文件夹（Config.ini、Data、Logs），也可用环境变量 HORALUNE_HOME\n"
                        "  --no-plugins     不加载任何插件\n"
                        "  --version        显示版本后退出\n"
                        "  --help           显示本帮助后退出\n"
                        "结束正在运行的程序: horalune-cli quit\n");
            return true;
        }
    }
    return false;
}

int main(int argc, char **argv)
{
    if (AnswerOnTerminal(argc, argv))
        return 0;
    // The menu bar is drawn in the window (the skin's): no bus query for a global menu.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Wayland sessions: the windows through XWayland, where desk widgets can be placed.
    ChooseWindowPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Horalune");
    QGuiApplication::setDesktopFileName(ScriptingService::ServiceName);
    QApplication::setQuitOnLastWindowClosed(false);
    FitMessageBoxesToTheirTitles();
    const bool qtChinese = InstallQtTranslations(&app);

    // Options of ours are not program parameters: drop them before looking at "Boot".
    QStringList params = app.arguments().mid(1);
    const QString dataDir = DataDirArgument(argc, argv);
    bool noPlugins = false;
    for (int i = 0; i < params.size(); ++i) {
        if (params[i] == "--data-dir") {
            params.remove(i, qMin(2, int(params.size() - i)));
            --i;
        } else if (params[i].startsWith("--data-dir=")) {
            params.removeAt(i--);
        } else if (params[i] == "--no-plugins") {
            params.removeAt(i--);
            noPlugins = true;
        }
    }
    const bool bootStart = !params.isEmpty() && params.first() == "Boot";

    InitSharedStateOnStart(dataDir);
    if (PlugMgr)
        PlugMgr->SetDisabled(noPlugins);

    std::unique_ptr<QLockFile> instanceLock;
    if (CfgMgr->ReadBool(Cfg::General1Run) && !AcquireInstanceLock(instanceLock))
        return 0;

    WriteLog(QString());
    WriteLog(">>>程序初始化");
    if (const QString session = SessionLogLine(); !session.isEmpty())
        WriteLog(session);
    if (!qtChinese)
        WriteLog("未找到 Qt 的中文翻译，标准按钮和对话框将显示英文");
    if (!CheckAccessPassword(pkStart)) {
        WriteLog("密码输入错误，退出！");
        return 0;
    }

    InstallTaskServices(TaskMgr, bootStart);
    auto *frmMain = new MainWindow(bootStart);
    // Native Wayland windows cannot be kept on the desktop layer or above others: each
    // widget says so when the pointer rests on it.
    if (NativeWaylandWindows() && DeskWndMgr) {
        auto explain = [] {
            for (const DeskWidgetEntry &e : std::as_const(DeskWndMgr->List))
                if (e.Handle)
                    e.Handle->setToolTip(QStringLiteral("此会话没有 XWayland，桌面小工具只能作为普通窗口显示，"
                                                        "无法停留在桌面上或置于其他窗口之上"));
        };
        QObject::connect(DeskWndMgr, &DeskWidgetManager::listChanged, frmMain, explain);
        explain();
    }
    ConnectTaskManager(frmMain, TaskMgr);
    InstallReminders(frmMain, TaskMgr);
    // The iCalendar feed in the data folder (setting Ics/Feed, off by default).
    IcsFeed icsFeed(TaskMgr, DateMgr);

    InstanceMessageServer quitChannel;
    QObject::connect(&quitChannel, &InstanceMessageServer::messageReceived, frmMain, [](int msg) {
        if (msg == WM_QUITPROGRAM && FrmMain)
            FrmMain->QuitProgram();
    });
    // The fetchers' answers go to their requester: the today page ("Wea"), the widget whose
    // section is the tag, or whoever shows the history texts.
    QObject::connect(&quitChannel, &InstanceMessageServer::taggedMessage, frmMain, [](int msg, const QString &tag, bool ok) {
        if (!FrmMain)
            return;
        if (msg == WM_HISREADY && tag == QLatin1String("His")) {
            emit FrmMain->historyReady(ok);
            if (PlugMgr)
                PlugMgr->DeliverMessage(msg);
        }
        if (msg != WeatherReadyMessage)
            return;
        if (tag == QLatin1String("Wea"))
            FrmMain->OnWeatherReady(ok);
        else if (auto *w = DeskWndMgr ? qobject_cast<DeskWeatherWidget *>(DeskWndMgr->Find(tag)) : nullptr)
            w->WeatherReady(ok);
    });
    // Messages such as 3097 (history ready) go on to the plug-ins that asked for them.
    if (PlugMgr)
        QObject::connect(&quitChannel, &InstanceMessageServer::messageReceived, PlugMgr, &PluginManager::DeliverMessage);
    // The main window's end is the program's end (it leaves with _exit): the socket goes with it.
    QObject::connect(frmMain, &QObject::destroyed, &quitChannel, [&quitChannel] { quitChannel.Close(); });
    LogindWatcher logind;
    frmMain->ConnectSession(&logind);
    // Log-off through the X session manager: the shutdown tasks run as for a shutdown.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, frmMain, [](QSessionManager &) {
        if (FrmMain)
            FrmMain->OnShutdownRequested();
    });
    // Bus and socket set-up waits for the first screen so it never delays it.
    QObject::connect(frmMain, &MainWindow::firstScreenShown, frmMain, [&] {
        if (!quitChannel.Listen())
            WriteLog("创建退出消息通道出错!  " + quitChannel.SocketPath());
        if (!logind.Start())
            WriteLog("无法连接系统会话服务，关机任务和挂起检测不可用");
        QString reason;
        if (!(new ScriptingService(frmMain, TaskMgr, frmMain))->Publish(&reason))
            WriteLog("无法提供会话总线接口 " + QString::fromLatin1(ScriptingService::ServiceName) + "：" + reason);
    }, Qt::SingleShotConnection);

    if (!CfgMgr->ReadBool(Cfg::GeneralStartMin))
        frmMain->show();

    for (const QString &msg : std::as_const(s_badFileMessages))
        ShowBoxLater(QMessageBox::Warning, "Horalune", msg, frmMain);

    const int rc = app.exec();
    delete FrmMain;
    FreeSharedState();
    return rc;
}
