#include "app/main/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

#include <unistd.h>

#include "core/Globals.h"
#include "app/access/AccessGate.h"
#include "platform/DesktopEntries.h"
#include "platform/LogindWatcher.h"
#include "core/ConfigStore.h"
#include "core/WeatherExchange.h"
#include "ui/WindowHelpers.h"
#include "tasks/TaskStore.h"
#include "app/tasks/edit/TaskEditDialog.h"
#include "app/tasks/TaskPage.h"
#include "calendar/CalendarStore.h"
#include "app/main/TrayClockWindow.h"
#include "platform/ProcessHelpers.h"
#include "ui/SkinPictures.h"
#include "ui/InterfaceStyles.h"
#include "platform/SystemState.h"
#include "plugins/host/PluginManager.h"

MainWindow *FrmMain = nullptr;

static const char *kHomePage = "https://horalune.example.org/";
MainWindow::MainWindow(bool bootStart, QWidget *parent) : QMainWindow(parent), m_bootStart(bootStart)
{
    FrmMain = this;
    BuildWindow();
    FormCreate();
}

MainWindow::~MainWindow()
{
    FormDestroy();
    if (FrmMain == this)
        FrmMain = nullptr;
}

void MainWindow::FormCreate()
{
    try {
        WriteLog(">>>开始创建主窗口");
        LoadSkinPictures();
        InstallHotKeys();
        InstallTaskEditorActions(this);
        InitSharedState();
        ApplyStyle(CfgMgr->ReadInteger(Cfg::AppearanceStyle));
        const FontSpec gfont = CfgMgr->ReadFont(Cfg::AppearanceGFont);
        ApplyUIFont(gfont);
        LoadTasks();
        RestoreWindowState();
        InitControls();
        LoadSettings();
        QMetaObject::invokeMethod(this, &MainWindow::ThdLoadVCLStep, Qt::QueuedConnection);
        InstallDesk();
        QMetaObject::invokeMethod(this, &MainWindow::StartAfterFirstScreen, Qt::QueuedConnection);
        if (CfgMgr->ReadBool(Cfg::GeneralTrayHintOnStart) && Tray && Tray->isVisible())
            Tray->showMessage(QString(), BuildTrayHint(), QSystemTrayIcon::NoIcon, 10000);
        WriteLog(">>>主窗口创建完毕");
    } catch (const std::exception &e) {
        ReportLoadError(e);
    }

    if (!m_bootStart) {
        BootTick = quint32(CfgMgr->ReadInteger(Cfg::GeneralBootTime));
    } else {
        BootTick = BootTickNow();
        CfgMgr->WriteString(Cfg::GeneralBootTime, QString::number(BootTick));
    }

    TmrDelayExec.setSingleShot(true);
    connect(&TmrDelayExec, &QTimer::timeout, this, &MainWindow::TmrDelayExecTimer);
    connect(&tmrMem, &QTimer::timeout, this, &MainWindow::tmrMemTimer);
    connect(&tmrFreshWea, &QTimer::timeout, this, &MainWindow::tmrFreshWeaTimer);
    connect(&tmrChkOnline, &QTimer::timeout, this, &MainWindow::tmrChkOnlineTimer);
    Timer.setSingleShot(true);
    Timer.setTimerType(Qt::PreciseTimer);
    connect(&Timer, &QTimer::timeout, this, &MainWindow::TimerTimer);

    TmrDelayExec.start(2000);
    tmrMem.start(5000);
    tmrFreshWea.start(ClampRefreshMinutes(CfgMgr->ReadInteger(Cfg::WeatherFreshEvery)) * 60000);
    tmrChkOnline.start(10000);
    ArmTick();
}

void MainWindow::InitSharedState()
{
    // The program entry creates the date manager with the other managers; a window made
    // on its own (tests) makes one here so the today page always has its source.
    if (!DateMgr)
        DateMgr = new CalendarStore();
    if (!DateMgr->OnError) {
        DateMgr->OnError = [this](const QString &msg) {
            WriteLog(msg);
            ShowBoxLater(QMessageBox::Warning, "Horalune", msg, this);
        };
    }
    MemoList.clear();
    m_todayMemo.clear();
}

void MainWindow::LoadTasks()
{
    if (CfgMgr->IsModuleEnabled("Task")) {
        WriteLog("加载计划任务");
        if (TaskMgr)
            TaskMgr->LoadTasks();
        return;
    }
    lstInfo->item(1)->setHidden(true);
    Action("actNewAlert")->setVisible(false);
    lblTaskInfo->setVisible(false);
}

void MainWindow::RestoreWindowState()
{
    setWindowTitle("Horalune");
    setWindowIcon(QIcon(LoadSkin("icon", {32, 32}, 2.0)));
    // Nothing stored yet (the first start) or nothing to restore: centred on the work area.
    const bool stored = !CfgMgr->ReadString(QStringLiteral("General"), QStringLiteral("Left")).isEmpty();
    const bool restore = CfgMgr->ReadBool(Cfg::GeneralRestroePosSize);
    if (restore)
        WriteLog("恢复主窗口状态");
    if (!restore || !stored) {
        resize(CfgMgr->ReadInteger(Cfg::GeneralWidth), CfgMgr->ReadInteger(Cfg::GeneralHeight));
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        const int left = CfgMgr->ReadInteger(Cfg::GeneralLeft);
        const int top = CfgMgr->ReadInteger(Cfg::GeneralTop);
        const int width = CfgMgr->ReadInteger(Cfg::GeneralWidth);
        const int height = CfgMgr->ReadInteger(Cfg::GeneralHeight);
        setGeometry(left, top, qMax(width, 200), qMax(height, 150));
        if (CfgMgr->ReadInteger(Cfg::GeneralMainFrameStat) == 1)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    UpdateRegion();
}

void MainWindow::SaveWindowState()
{
    if (isMaximized())
        CfgMgr->WriteInteger(Cfg::GeneralMainFrameStat, 1);
    else if (!isMinimized() && !isFullScreen())
        CfgMgr->WriteInteger(Cfg::GeneralMainFrameStat, 0);
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    CfgMgr->WriteInteger(Cfg::GeneralLeft, g.left());
    CfgMgr->WriteInteger(Cfg::GeneralTop, g.top());
    CfgMgr->WriteInteger(Cfg::GeneralWidth, g.width());
    CfgMgr->WriteInteger(Cfg::GeneralHeight, g.height());
}

void MainWindow::InitControls()
{
    WriteLog("初始化控件状态");
    for (QLabel *l : {lbl1, lbl2, lbl3, lblCity, lblTemp, lblBoot, lblBoot2})
        l->clear();
    for (QLabel *l : lblDay)
        l->clear();
    lblLeft->setMinimumWidth(250);
    pgcAll->setCurrentIndex(0);
    lblTitle->setText("Velmora[Horalune] V1.41 正式版");
    m_trayText = QDate::currentDate().toString("d");

    const QSize capSize(24, 20);
    for (auto it = m_captionPictures.cbegin(); it != m_captionPictures.cend(); ++it) {
        it.key()->setIcon(CaptionPicture(it.value(), false));
        it.key()->setIconSize(capSize);
    }
    Image3->setPixmap(LoadSkin("Size.png", {12, 12}, m_dpr));
    imgTitle->setPixmap(LoadSkin("icon", {16, 16}, m_dpr));

    UpdateTrayIcon();
    if (Tray) {
        Tray->setVisible(CfgMgr->ReadBool(Cfg::TrayClockShowTrayIcon));
    }
    RefreshTodayPage();
}

void MainWindow::LoadSettings()
{
    WriteLog("加载配置");
    Action("actMute")->setChecked(CfgMgr->ReadBool(Cfg::GeneralMuteMode));
    WriteLog(" 设置报时状态");
    Action("PauseRep")->setChecked(CfgMgr->ReadBool(Cfg::GeneralPause));
    PauseRepExecute();
    WriteLog(" 加载天气设置");
    ApplyTodaySettings();
    WriteLog("配置加载完毕");
}

void MainWindow::ApplyTodaySettings()
{
    FontSpec f = CfgMgr->ReadFont(Cfg::AppearanceCityFont);
    ApplyFontSpec(lblCity, f);
    f = CfgMgr->ReadFont(Cfg::AppearanceTmpFont);
    ApplyFontSpec(lblTemp, f);
    tmrFreshWea.setInterval(ClampRefreshMinutes(CfgMgr->ReadInteger(Cfg::WeatherFreshEvery)) * 60000);
    int server = CfgMgr->ReadInteger(Cfg::WeatherServer);
    if (server < 0 || server > 2)
        server = 0;
    lblWeaSite->setText(WeatherServerNames().at(server));
    // The link names the site it opens; the forecasts above it may come from elsewhere.
    lblWeaSite->setToolTip(WeatherSourceText(server));
    m_weaCity = CfgMgr->ReadString(Cfg::WeatherCity);
    lblCity->setText(m_weaCity);
    f = CfgMgr->ReadFont(Cfg::AppearanceDateFont);
    ApplyFontSpec(lblDT, f);
    f = CfgMgr->ReadFont(Cfg::AppearanceJRFont);
    ApplyFontSpec(lblJR, f);
    f = CfgMgr->ReadFont(Cfg::AppearanceBootFont);
    ApplyFontSpec(lblBoot, f);
    ApplyFontSpec(lblBoot2, f);
    ShowWeather();
}

void MainWindow::ApplyAutoStart()
{
    ShortcutInSpecialFolder(QCoreApplication::applicationFilePath(), "Horalune", AutoStartArguments(),
                            CfgMgr->ReadBool(Cfg::GeneralAutoRun), SpecialFolder::Autostart);
}

void MainWindow::ThdLoadStep()
{
    CfgMgr->WriteString(Cfg::GeneralVer, "1.41 正式版");
    CfgMgr->WriteString(Cfg::GeneralNAME, "Horalune");
    CfgMgr->WriteString(Cfg::GeneralHOME, kHomePage);
    CfgMgr->WriteString(Cfg::GeneralSOFTURL, QString(kHomePage) + "Horalune/kt.htm");
    CfgMgr->SaveConfig();

    WriteLog("设置自启动");
    // On by default: the start that writes the entry says so once, so it is not a surprise.
    const QString autostartEntry = SpecialFolderPath(SpecialFolder::Autostart) + "/Horalune.desktop";
    const bool hadEntry = QFile::exists(autostartEntry);
    ApplyAutoStart();
    if (!hadEntry && QFile::exists(autostartEntry)) {
        const QString told = QStringLiteral("已设置为开机时自动启动，可在 选项 → 常规 中关闭");
        WriteLog(told);
        if (Tray && Tray->isVisible())
            Tray->showMessage(QString(), told, QSystemTrayIcon::NoIcon, 10000);
    }

    if (IsOnline() && CfgMgr->ReadBool(Cfg::GeneralChkUpdate)) {
        WriteLog("检查更新");
        RunUpdater(true);
    }

    WriteLog("检测托盘时钟激活状态");
    // No system clock to take over here: the tray clock is our own small window, which
    // needs a screen to stand on.
    TrayClockAvailable =
        QGuiApplication::primaryScreen() != nullptr && QGuiApplication::platformName() != QLatin1String("offscreen");
    if (TrayClockAvailable)
        SetTrayClockActive(CfgMgr->ReadBool(Cfg::TrayClockExtTrayClk));
}

void MainWindow::StartAfterFirstScreen()
{
    if (m_firstScreen != fsWaiting)
        return;
    if (!isVisible()) {
        RunAfterFirstScreen();
        return;
    }
    // Shown: wait for its first paint (the frame's), or a second where none comes.
    m_firstScreen = fsPainting;
    frame->installEventFilter(this);
    QTimer::singleShot(1000, this, &MainWindow::RunAfterFirstScreen);
}

void MainWindow::RunAfterFirstScreen()
{
    if (m_firstScreen == fsDone)
        return;
    m_firstScreen = fsDone;
    LoadDeskWnds();
    ThdLoadPlugStep();
    if (IsOnline() && !CfgMgr->ReadBool(Cfg::WeatherIsClosed)) {
        WriteLog("获取天气");
        RefreshWeather();
    }
    ThdLoadStep();
    ApplySyncSettings();
    emit firstScreenShown();
}

void MainWindow::ThdLoadPlugStep()
{
    try {
        InstallPlugins();
    } catch (const std::exception &e) {
        ReportLoadError(e);
    }
}

void MainWindow::ReportLoadError(const std::exception &e)
{
    const QString msg = QString::fromUtf8(e.what());
    WriteLog("加载主窗口出错!  " + msg);
    QMessageBox::critical(this, QString(), "加载主窗口出错!\r\n" + msg);
}

void MainWindow::ThdLoadVCLStep()
{
    if (!CfgMgr->IsModuleEnabled("Todo")) {
        lstInfo->item(2)->setHidden(true);
        Action("actNewTodo")->setVisible(false);
    }
    if (CfgMgr->IsModuleEnabled("Cal")) {
        WriteLog("加载日历备注");
        LoadMemos();
        ShowTodayMemo();
    } else {
        lstInfo->item(3)->setHidden(true);
        for (const char *a : {"actNewEvent", "actFeast", "actCalSet"})
            Action(a)->setVisible(false);
        pnlFeast->setVisible(false);
        pnlMemo->setVisible(false);
    }
    Action("DisableHK")->setChecked(CfgMgr->ReadBool(Cfg::GeneralDisableHK));
    DisableHKExecute();
    if (!CfgMgr->IsModuleEnabled("DeskWnd")) {
        for (const char *a :
             {"NewNote", "actNewClk", "actNewDClk", "actNewWea", "DeskDayShow", "actHideAllDW", "actNewDeskCal"})
            Action(a)->setVisible(false);
        N56->setVisible(true);
        lstInfo->item(4)->setHidden(true);
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    raise();
    activateWindow();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWindow::FormResize()
{
    UpdateRegion();
    CenterTodayLabels();
}

void MainWindow::UpdateRegion()
{
    // Rounded corners of 6 by 6 (the ellipse's radii are half of that).
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), 3, 3);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void MainWindow::ToggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

QIcon MainWindow::CaptionPicture(const QString &name, bool hover) const
{
    QPixmap pm = LoadSkin(name + (hover ? "_hover.png" : ".png"), {24, 20}, m_dpr);
    // The plain glyphs take the caption text colour of the style, so they read on light
    // and dark strips alike.
    if (!hover) {
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(), pm.size() / pm.devicePixelRatio()), StyleScheme(m_scheme)->captionText);
    }
    return QIcon(pm);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (watched == frame && type == QEvent::Paint && m_firstScreen == fsPainting) {
        frame->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &MainWindow::RunAfterFirstScreen, Qt::QueuedConnection);
    }
    // A shutdown reminder closed or hidden for its snooze no longer waits for the user.
    if (type == QEvent::Hide && m_shutdownGuard && watched->isWidgetType()) {
        QMetaObject::invokeMethod(this, &MainWindow::CheckShutdownWindows, Qt::QueuedConnection);
        return false;
    }
    // Caption buttons: the hover picture on entry, the normal one back on leaving.
    if (auto *btn = qobject_cast<QToolButton *>(watched); btn && m_captionPictures.contains(btn)) {
        if (type == QEvent::Enter && !m_captionHover.value(btn)) {
            btn->setIcon(CaptionPicture(m_captionPictures.value(btn), true));
            m_captionHover[btn] = true;
        } else if (type == QEvent::Leave && m_captionHover.value(btn)) {
            btn->setIcon(CaptionPicture(m_captionPictures.value(btn), false));
            m_captionHover[btn] = false;
        }
        return false;
    }
    // Over the strip itself no caption button is hovered.
    if (watched == pnlCaption && type == QEvent::MouseMove) {
        for (auto it = m_captionHover.begin(); it != m_captionHover.end(); ++it) {
            if (it.value()) {
                it.key()->setIcon(CaptionPicture(m_captionPictures.value(it.key()), false));
                it.value() = false;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::btnMinClick()
{
    if (Tray)
        Tray->setVisible(CfgMgr->ReadBool(Cfg::TrayClockShowTrayIcon));
    hide();
    TrimWorkingSet();
}

void MainWindow::btnCloseClick() { close(); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_destroyed) {
        event->accept();
        return;
    }
    event->ignore();
    // The window lives in the tray: "minimising" it hides it there.
    if (CfgMgr->ReadBool(Cfg::GeneralMinOnX))
        hide();
    else
        ExitProgram();
}

void MainWindow::ExitProgram()
{
    if (!CheckAccessPassword(pkExit))
        return;
    if (CfgMgr->ReadBool(Cfg::GeneralConfExit)) {
        const auto answer = QMessageBox::question(
            this, "确认退出", "    您确定要退出 Velmora[Horalune]吗？\r\n\r\n      点击确定退出，点击取消返回",
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    ShutDown();
}

void MainWindow::ShutDown()
{
    AppClosing = true;
    Timer.stop();
    tmrMem.stop();
    TmrFreshCal.stop();
    tmrChkOnline.stop();
    tmrFreshWea.stop();
    delete this;
    ::_exit(0);
}

void MainWindow::QuitProgram()
{
    delete this;
    ::_exit(0);
}

void MainWindow::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        SaveWindowState();
        if (!CfgMgr->SaveConfig())
            WriteLog("保存配置出错!  " + ConfigPath);
        Timer.stop();
        tmrMem.stop();
        TmrFreshCal.stop();
        tmrChkOnline.stop();
        tmrFreshWea.stop();
        KillProcessByName(LibPath + "Weather");
        // Plug-in windows go before the pages they live in.
        if (PlugMgr)
            PlugMgr->CloseAll();
        SetTrayClockActive(false);
        UnregisterHotKeys();
        WriteLog("清空热键");
        WriteLog("开始销毁主窗口");
        if (Tray)
            Tray->hide();
        WriteLog("销毁主窗口完成");
    } catch (const std::exception &e) {
        WriteLog("释放主窗口时出错!  " + QString::fromUtf8(e.what()));
    }
}

void MainWindow::ArmTick()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_expectedTick = (now / 1000 + 1) * 1000;
    // A millisecond past the boundary so the tick never sees the previous second.
    Timer.start(int(m_expectedTick - now) + 1);
}

void MainWindow::TimerTimer()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 drift = now - m_expectedTick;
    // The next second is armed before anything here can run the event loop, so a slow
    // step never costs the tick its next second.
    ArmTick();
    if (!TimerSuspended && (drift > 2000 || drift < -1000)) {
        WriteLog(QString("系统时间跳变 %1 毫秒").arg(drift));
        emit clockJumped(drift);
    }
    if (!TimerSuspended)
        TickOnce(QDateTime::currentDateTime());
}

void MainWindow::TickOnce(const QDateTime &now)
{
    ++m_tickCount;
    emit taskTick();
    if (TrayClockAvailable && m_trayClock && m_trayClock->isVisible())
        m_trayClock->update();
    const QString day = now.date().toString("d");
    if (day != m_lastDay) {
        m_lastDay = day;
        m_trayText = day;
        UpdateTrayIcon();
        RefreshTodayPage();
        RefreshWeather();
        emit dayChanged();
    }
    if (isVisible())
        RefreshStatus();
    if (Tray && Tray->isVisible()) {
        // The tray host hears of a tool tip only when its text changed.
        const QString hint = CfgMgr->ReadBool(Cfg::TrayClockShowTrayHint) ? BuildTrayHint(now) : QString();
        if (hint != m_trayHint) {
            m_trayHint = hint;
            Tray->setToolTip(hint);
        }
    }
    emit chimeCheck();
}

void MainWindow::TmrDelayExecTimer()
{
    if (CfgMgr->ReadBool(Cfg::GeneralTrayHintOnStart) && Tray && Tray->isVisible())
        Tray->showMessage(QString(), BuildTrayHint(), QSystemTrayIcon::NoIcon, 10000);
}

void MainWindow::tmrMemTimer() { TrimWorkingSet(); }

void MainWindow::tmrFreshWeaTimer()
{
    WriteLog("刷新天气");
    RefreshWeather();
}

void MainWindow::tmrChkOnlineTimer()
{
    const bool online = IsOnline();
    if (online && !m_lastOnline) {
        RunUpdater(true);
        RefreshWeather();
        emit connectionRestored();
    }
    m_lastOnline = online;
}

void MainWindow::ConnectSession(LogindWatcher *watch)
{
    connect(watch, &LogindWatcher::shutdownRequested, this, &MainWindow::OnShutdownRequested);
    connect(watch, &LogindWatcher::shutdownLockReleased, this, &MainWindow::OnShutdownLockReleased);
    connect(this, &MainWindow::holdShutdown, watch, &LogindWatcher::HoldShutdownWhile);
    connect(watch, &LogindWatcher::suspending, this, &MainWindow::OnSuspending);
    connect(watch, &LogindWatcher::resumed, this, &MainWindow::OnResumed);
}

void MainWindow::ReminderWindowShown(QWidget *window)
{
    if (m_collectShutdownWindows && window)
        m_shutdownWindows.append(window);
}

void MainWindow::OnShutdownRequested()
{
    WriteLog("运行关机任务");
    m_shutdownWindows.clear();
    m_collectShutdownWindows = true;
    emit runShutdownTasks();
    m_collectShutdownWindows = false;
    TimerSuspended = true;
    // Saved while logind still waits for us; the save at destruction then finds nothing new.
    SaveWindowState();
    CfgMgr->SaveConfig();
    m_shutdownWindows.removeAll(nullptr);
    if (m_shutdownWindows.isEmpty()) {
        LeaveForShutdown();
        return;
    }
    // The reminders were the point of these tasks: the session waits while they are up.
    WriteLog(QString("等待 %1 个关机提醒窗口关闭").arg(m_shutdownWindows.size()));
    for (const QPointer<QWidget> &w : std::as_const(m_shutdownWindows)) {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, this, &MainWindow::CheckShutdownWindows, Qt::QueuedConnection);
    }
    delete m_shutdownGuard;
    m_shutdownGuard = new QObject(this);
    emit holdShutdown(m_shutdownGuard);
}

void MainWindow::CheckShutdownWindows()
{
    if (!m_shutdownGuard)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_shutdownWindows))
        if (w && w->isVisible())
            return;
    WriteLog("关机提醒窗口已关闭");
    LeaveForShutdown();
}

void MainWindow::OnShutdownLockReleased()
{
    if (m_shutdownGuard)
        LeaveForShutdown();
}

void MainWindow::LeaveForShutdown()
{
    delete m_shutdownGuard;
    m_shutdownWindows.clear();
    if (m_leaving)
        return;
    m_leaving = true;
    emit leavingForShutdown();
    // The session is ending: leave the loop so the shared state is freed in order.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::OnSuspending()
{
    WriteLog("系统挂起，暂停计时");
    TimerSuspended = true;
}

void MainWindow::OnResumed()
{
    TimerSuspended = false;
    WriteLog("系统恢复，重新计算任务");
    emit recomputeSchedules();
}
