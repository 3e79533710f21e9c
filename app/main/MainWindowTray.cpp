// The tray icon, its menu and hint, and the tray clock window.
#include "app/main/MainWindow.h"
#include "ui/Fonts.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "core/Globals.h"
#include "app/access/AccessGate.h"
#include "core/ConfigStore.h"
#include "core/Common.h"
#include "calendar/CalendarStore.h"
#include "core/FormatDateTime.h"
#include "app/main/TrayClockWindow.h"
#include "ui/InterfaceStyles.h"

void MainWindow::CreateTray()
{
    Tray = new QSystemTrayIcon(this);
    Tray->setObjectName("Tray");
    BuildTrayMenu();
    Tray->setContextMenu(PopupMenu1);
    connect(Tray, &QSystemTrayIcon::activated, this, &MainWindow::TrayActivated);
}

void MainWindow::BuildTrayMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto item = [this](QMenu *m, const QString &caption, const char *action) {
        QAction *a = Proxy(m, caption, Action(action));
        m->addAction(a);
        return a;
    };
    item(PopupMenu1, "今日", "actToday");
    item(PopupMenu1, "任务", "actTask");
    item(PopupMenu1, "待办", "actTodo");
    item(PopupMenu1, "日历", "actCal");
    QMenu *desk = PopupMenu1->addMenu("桌面窗口");
    item(desk, "管理桌面窗口", "actDWMgr");
    item(desk, "隐藏所有桌面窗口", "actHideAllDW");
    desk->addSeparator();
    item(desk, "新建模拟时钟", "actNewClk");
    item(desk, "新建数字时钟", "actNewDClk");
    item(desk, "新建桌面天气", "actNewWea");
    item(desk, "新建桌面日历", "actNewDeskCal");
    item(desk, "显示桌面日程", "DeskDayShow");
    PopupMenu1->addSeparator();
    QMenu *quick = PopupMenu1->addMenu("快速提醒");
    for (const char *a : {"act1Min", "act5Min", "act10Min", "act30Min", "actQADef"})
        item(quick, Action(a)->text(), a);
    item(PopupMenu1, "新提醒", "actNewAlert");
    item(PopupMenu1, "新待办", "actNewTodo");
    item(PopupMenu1, "新便签", "NewNote");
    item(PopupMenu1, "新备忘", "actNewEvent");
    PopupMenu1->addSeparator();
    item(PopupMenu1, "任务管理器", "actTaskMgr");
    item(PopupMenu1, "系统时间", "actSysTime");
    item(PopupMenu1, "定时关机", "actShutdownTask");
    item(PopupMenu1, "挡屏休息", "actRestTask");
    item(PopupMenu1, "报时", "actReport");
    PopupMenu1->addSeparator();
    item(PopupMenu1, "暂停报时", "PauseRep");
    item(PopupMenu1, "暂停热键", "DisableHK");
    item(PopupMenu1, "静音模式", "actMute");
    item(PopupMenu1, "选项", "actOpt");
    PopupMenu1->addSeparator();
    item(PopupMenu1, "定制此菜单", "actTrayMenuSet");
    item(PopupMenu1, "关于", "actAbout");
    item(PopupMenu1, "退出", "actExit");
    connect(PopupMenu1, &QMenu::aboutToShow, this, &MainWindow::PrepareTrayMenu);
    if (const InterfaceStyle *s = StyleScheme(m_scheme))
        PopupMenu1->setStyleSheet(MainStyleSheet(*s));
}

void MainWindow::PrepareTrayMenu()
{
    static const QHash<QString, QString> modules = {
        {"任务", "Task"}, {"快速提醒", "Task"}, {"新提醒", "Task"},  {"待办", "Todo"},        {"新待办", "Todo"},
        {"日历", "Cal"},  {"新备忘", "Cal"},    {"新便签", "Notes"}, {"桌面窗口", "DeskWnd"},
    };
    for (QAction *a : PopupMenu1->actions()) {
        if (a->isSeparator())
            continue;
        // The caption without the hot key shown after a tab.
        const QString caption = a->text().section(u'\t', 0, 0);
        bool visible = CfgMgr->ReadBool(Cfg::TrayMenuCaption, caption);
        const auto module = modules.constFind(caption);
        if (visible && module != modules.constEnd())
            visible = CfgMgr->IsModuleEnabled(*module);
        a->setVisible(visible);
    }
}

void MainWindow::UpdateTrayIcon()
{
    // The day of the month over the chime-state picture, drawn at twice the size so it
    // stays sharp on high-density panels.
    const qreal scale = 2.0;
    QPixmap pm(QSize(24, 24) * scale);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        if (m_trayBackground < ImgLstTray.size())
            p.drawPixmap(QRect(0, 0, 24, 24), ImgLstTray[m_trayBackground]);
        p.setFont(LatinFont(10, true));
        p.setPen(m_trayBackground == 0 ? QColor(0x1f, 0x4e, 0x8c) : QColor(0x50, 0x50, 0x50));
        p.drawText(QRect(1, 3 + 5, 23, 24 - 3 - 5), Qt::AlignHCenter | Qt::AlignVCenter, m_trayText);
    }
    m_trayPicture = pm;
    if (Tray)
        Tray->setIcon(QIcon(pm));
}

void MainWindow::FlashTrayIcon(int times)
{
    const bool running = m_flashSteps > 0;
    m_flashSteps = qMax(m_flashSteps, times * 2);
    if (running || !Tray)
        return;
    auto *blink = new QTimer(this);
    blink->setInterval(180);
    QPixmap blank(m_trayPicture.size());
    blank.fill(Qt::transparent);
    connect(blink, &QTimer::timeout, this, [this, blink, blank] {
        --m_flashSteps;
        // Odd steps left: the icon is off; even: the day picture is back.
        Tray->setIcon(QIcon(m_flashSteps % 2 ? blank : m_trayPicture));
        if (m_flashSteps == 0) {
            blink->stop();
            blink->deleteLater();
        }
    });
    blink->start();
}

void MainWindow::TrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    if (CheckAccessPassword(pkInterface))
        ShowMainWindow();
}

QString MainWindow::BuildTrayHint(const QDateTime &now) const
{
    const double value = DateValueOf(now);
    QStringList lines;
    lines << FormatDateTime("\"当前时间： \"hh:nn", now) << QString();
    lines << FormatDateTime("yyyy年m月d日 dddd ", now) + (DateMgr ? DateMgr->GetLunarText(value) : QString());
    const QString feast = DateMgr ? DateMgr->GetFeastText(value) : QString();
    if (!feast.isEmpty())
        lines << QString() << feast;
    const QString weather = lblCity->text() + " " + m_weaText + " " + lblTemp->text();
    if (!weather.trimmed().isEmpty())
        lines << QString() << weather;
    lines << QString() << "已开机：" + UptimeText();
    return lines.join("\r\n") + "\r\n";
}

void MainWindow::SetTrayClockActive(bool active)
{
    if (!active) {
        if (m_trayClock) {
            m_trayClock->hide();
            m_trayClock->deleteLater();
            m_trayClock = nullptr;
        }
        return;
    }
    if (m_trayClock)
        return;
    m_trayClock = new TrayClockWindow(nullptr);
    m_trayClock->SetMenu(PopupMenu1);
    m_trayClock->resize(CfgMgr->ReadInteger(Cfg::TrayClockWidth), 38);
    m_trayClock->PlaceBesidePanel();
    connect(m_trayClock, &TrayClockWindow::clicked, this, [this] {
        if (CheckAccessPassword(pkInterface))
            ShowMainWindow();
    });
    connect(m_trayClock, &TrayClockWindow::doubleClicked, this, [this] {
        switch (CfgMgr->ReadInteger(Cfg::TrayClockOnDblClk)) {
        case 0:
            if (CheckAccessPassword(pkInterface))
                ShowMainWindow();
            break;
        case 1: Action("actTaskMgr")->trigger(); break;
        case 2: Action("actSysTime")->trigger(); break;
        default: break;
        }
    });
    m_trayClock->show();
}
