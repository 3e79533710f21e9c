#include "Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <unistd.h>

#include "Globals.h"
#include "UAccess.h"
#include "UAutoStart.h"
#include "UCfgMgr.h"
#include "UProcess.h"
#include "USystem.h"

TFrmMain *FrmMain = nullptr;

static const char *kHomePage = "https://horalune.example.org/";

TFrmMain::TFrmMain(bool bootStart, QWidget *parent) : QMainWindow(parent), m_bootStart(bootStart)
{
    FrmMain = this;
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    FormDestroy();
    if (FrmMain == this)
        FrmMain = nullptr;
}

void TFrmMain::FormCreate()
{
    try {
        WriteLog(">>>开始创建主窗口");
        InitSharedState();
        LoadTasks();
        // Deferred steps run on the main thread once the event loop handles its queue.
        QMetaObject::invokeMethod(this, &TFrmMain::ThdLoadStep, Qt::QueuedConnection);
        RestoreWindowState();
        InitControls();
        LoadSettings();
        QMetaObject::invokeMethod(this, &TFrmMain::ThdLoadVCLStep, Qt::QueuedConnection);
        WriteLog("加载桌面窗口");
        WriteLog("加载插件");
        CreateTray();
        if (CfgMgr->ReadBool("General", "TrayHintOnStart", true) && m_tray)
            m_tray->showMessage("Horalune", BuildTrayHint(), QSystemTrayIcon::Information, 10000);
        WriteLog(">>>主窗口创建完毕");
    } catch (const std::exception &e) {
        const QString msg = QString::fromLocal8Bit(e.what());
        WriteLog("加载主窗口出错!  " + msg);
        QMessageBox::critical(this, QString(), "加载主窗口出错!\r\n" + msg);
    }

    if (!m_bootStart) {
        BootTick = quint32(CfgMgr->ReadInteger("General", "BootTime", 0));
    } else {
        BootTick = BootTickNow();
        CfgMgr->WriteString("General", "BootTime", QString::number(BootTick));
    }

    TmrDelayExec.setSingleShot(true);
    connect(&TmrDelayExec, &QTimer::timeout, this, &TFrmMain::TmrDelayExecTimer);
    connect(&tmrMem, &QTimer::timeout, this, &TFrmMain::tmrMemTimer);
    connect(&tmrFreshWea, &QTimer::timeout, this, &TFrmMain::tmrFreshWeaTimer);
    connect(&tmrChkOnline, &QTimer::timeout, this, &TFrmMain::tmrChkOnlineTimer);
    Timer.setSingleShot(true);
    Timer.setTimerType(Qt::PreciseTimer);
    connect(&Timer, &QTimer::timeout, this, &TFrmMain::TimerTimer);

    TmrDelayExec.start(2000);
    tmrMem.start(5000);
    tmrFreshWea.start(qMax(1, CfgMgr->ReadInteger("Weather", "FreshEvery", 30)) * 60000);
    tmrChkOnline.start(10000);
    ArmTick();
}

void TFrmMain::InitSharedState()
{
    // The interface font and the time-sync event arrive with the modules that use them.
}

void TFrmMain::LoadTasks()
{
    if (CfgMgr->IsModuleEnabled("Task"))
        WriteLog("加载计划任务");
}

void TFrmMain::RestoreWindowState()
{
    setWindowTitle("Horalune");
    if (!CfgMgr->ReadBool("General", "RestroePosSize", true)) {
        resize(740, 520);
        return;
    }
    WriteLog("恢复主窗口状态");
    const int left = CfgMgr->ReadInteger("General", "Left", 100);
    const int top = CfgMgr->ReadInteger("General", "Top", 100);
    const int width = CfgMgr->ReadInteger("General", "Width", 740);
    const int height = CfgMgr->ReadInteger("General", "Height", 520);
    setGeometry(left, top, qMax(width, 200), qMax(height, 150));
    if (CfgMgr->ReadInteger("General", "MainFrameStat", 0) == 1)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFrmMain::SaveWindowState()
{
    if (isMaximized())
        CfgMgr->WriteInteger("General", "MainFrameStat", 1);
    else if (!isMinimized() && !isFullScreen())
        CfgMgr->WriteInteger("General", "MainFrameStat", 0);
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    CfgMgr->WriteInteger("General", "Left", g.left());
    CfgMgr->WriteInteger("General", "Top", g.top());
    CfgMgr->WriteInteger("General", "Width", g.width());
    CfgMgr->WriteInteger("General", "Height", g.height());
}

void TFrmMain::InitControls()
{
    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lblDate = new QLabel(central);
    lblTime = new QLabel(central);
    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    lblDate->setFont(big);
    lblDate->setAlignment(Qt::AlignCenter);
    lblTime->setAlignment(Qt::AlignCenter);
    lay->addStretch();
    lay->addWidget(lblDate);
    lay->addWidget(lblTime);
    lay->addStretch();
    setCentralWidget(central);
}

void TFrmMain::LoadSettings()
{
    WriteLog("加载配置");
    WriteLog(" 设置报时状态");
    WriteLog(" 加载天气设置");
    WriteLog("配置加载完毕");
}

void TFrmMain::ThdLoadStep()
{
    CfgMgr->WriteString("General", "Ver", "1.41 正式版");
    CfgMgr->WriteString("General", "NAME", "Horalune");
    CfgMgr->WriteString("General", "HOME", kHomePage);
    CfgMgr->WriteString("General", "SOFTURL", QString(kHomePage) + "Horalune/kt.htm");
    CfgMgr->SaveConfig();

    WriteLog("设置自启动");
    const bool autoRun = CfgMgr->ReadBool("General", "AutoRun", true);
    ShortcutInSpecialFolder(QCoreApplication::applicationFilePath(), "Horalune", "Boot", autoRun,
                            TSpecialFolder::Autostart);

    if (IsOnline() && CfgMgr->ReadBool("General", "ChkUpdate", true)) {
        const QString updater = ResPath + "Update";
        if (QFile::exists(updater)) {
            WriteLog("检查更新");
            QProcess::startDetached(updater, {"Silent"}, ResPath);
        }
    }

    WriteLog("检测托盘时钟激活状态");
    TrayClockAvailable = false;
}

void TFrmMain::ThdLoadVCLStep()
{
    if (CfgMgr->IsModuleEnabled("Cal"))
        WriteLog("加载日历备注");
}

void TFrmMain::CreateTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() && qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen")
        return;
    m_tray = new QSystemTrayIcon(this);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x2b, 0x6c, 0xb0));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(1, 1, 30, 30, 6, 6);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(pm.rect(), Qt::AlignCenter, QString::number(QDate::currentDate().day()));
    }
    m_tray->setIcon(QIcon(pm));
    m_tray->setToolTip(BuildTrayHint());
    auto *menu = new QMenu(this);
    menu->addAction("显示主窗口", this, [this] {
        if (CheckAccessPassword(pkInterface)) {
            showNormal();
            activateWindow();
        }
    });
    menu->addSeparator();
    menu->addAction("退出", this, &TFrmMain::ExitProgram);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) {
            if (CheckAccessPassword(pkInterface)) {
                showNormal();
                activateWindow();
            }
        }
    });
    if (CfgMgr->ReadBool("TrayClock", "ShowTrayIcon", true))
        m_tray->show();
}

QString TFrmMain::BuildTrayHint() const
{
    return "Horalune\n" + QDate::currentDate().toString("yyyy-MM-dd");
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    raise();
    activateWindow();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (m_destroyed) {
        event->accept();
        return;
    }
    event->ignore();
    if (CfgMgr->ReadBool("General", "MinOnX", false))
        hide();
    else
        ExitProgram();
}

void TFrmMain::ExitProgram()
{
    if (!CheckAccessPassword(pkExit))
        return;
    if (CfgMgr->ReadBool("General", "ConfExit", true)) {
        const auto answer = QMessageBox::question(
            this, "确认退出",
            "    您确定要退出 Velmora[Horalune]吗？\r\n\r\n      点击确定退出，点击取消返回",
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    ShutDown();
}

void TFrmMain::ShutDown()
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

void TFrmMain::QuitProgram()
{
    delete this;
    ::_exit(0);
}

void TFrmMain::FormDestroy()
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
        KillProcessByName(ResPath + "Weather");
        WriteLog("清空热键");
        WriteLog("开始销毁主窗口");
        if (m_tray)
            m_tray->hide();
        WriteLog("销毁主窗口完成");
    } catch (const std::exception &e) {
        WriteLog("释放主窗口时出错!  " + QString::fromLocal8Bit(e.what()));
    }
}

void TFrmMain::ArmTick()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_expectedTick = (now / 1000 + 1) * 1000;
    // A millisecond past the boundary so the tick never sees the previous second.
    Timer.start(int(m_expectedTick - now) + 1);
}

void TFrmMain::TimerTimer()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 drift = now - m_expectedTick;
    if (!TimerSuspended && (drift > 2000 || drift < -1000)) {
        WriteLog(QString("系统时间跳变 %1 毫秒").arg(drift));
        emit clockJumped(drift);
    }
    if (!TimerSuspended) {
        ++m_tickCount;
        emit taskTick();
        QCoreApplication::processEvents();
        const QString day = QDate::currentDate().toString("d");
        if (day != m_lastDay) {
            m_lastDay = day;
            emit dayChanged();
        }
        if (isVisible())
            ShowDateLine();
        QCoreApplication::processEvents();
        emit chimeCheck();
    }
    ArmTick();
}

void TFrmMain::ShowDateLine()
{
    const QDateTime now = QDateTime::currentDateTime();
    static const char *weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    lblDate->setText(now.toString("yyyy年M月d日 ") + QString::fromUtf8(weekdays[now.date().dayOfWeek() - 1]));
    lblTime->setText(now.toString("hh:mm:ss"));
}

void TFrmMain::TmrDelayExecTimer()
{
    if (CfgMgr->ReadBool("General", "TrayHintOnStart", true) && m_tray)
        m_tray->showMessage("Horalune", BuildTrayHint(), QSystemTrayIcon::Information, 10000);
}

void TFrmMain::tmrMemTimer()
{
    TrimWorkingSet();
}

void TFrmMain::tmrFreshWeaTimer()
{
    WriteLog("刷新天气");
}

void TFrmMain::tmrChkOnlineTimer()
{
    const bool online = IsOnline();
    if (online && !m_lastOnline)
        emit connectionRestored();
    m_lastOnline = online;
}

void TFrmMain::OnShutdownRequested()
{
    WriteLog("运行关机任务");
    emit runShutdownTasks();
    TimerSuspended = true;
    SaveWindowState();
    CfgMgr->SaveConfig();
    // The session is ending: leave the loop so the shared state is freed in order.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFrmMain::OnSuspending()
{
    WriteLog("系统挂起，暂停计时");
    TimerSuspended = true;
}

void TFrmMain::OnResumed()
{
    TimerSuspended = false;
    WriteLog("系统恢复，重新计算任务");
    emit recomputeSchedules();
}
