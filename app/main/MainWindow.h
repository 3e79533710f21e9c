// The main window: owner of the timers that drive the program, the menus, tool bar, side
// bar, pages, the today page and the tray icon.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <exception>
#include <functional>

#include "core/Colors.h"
#include "ui/Fonts.h"
#include "desk/DeskWidgetManager.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QTabWidget;
class QToolBar;
class QToolBox;
class QToolButton;
class LogindWatcher;
class HotKeyManager;
class TrayClockWindow;
class FestivalListWindow;
class AboutDialog;
class FramelessWindowHelper;
struct InterfaceStyle;

class DeskWidgetsPage;

class MainWindow : public QMainWindow, public DeskWidgetHost
{
    Q_OBJECT
public:
    explicit MainWindow(bool bootStart, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The today page's task link: "今日 n 个任务" once a task manager exists, else the
    // plain "任务信息".
    void ShowTaskInfo();
    // A module's page takes the place of the sheet's "module not installed" note.
    void SetSheetPage(QWidget *sheet, QWidget *page);

    // The exit request of the menu, the close button and the widgets.
    void ExitProgram() override;
    // Orderly end: timers off, window destroyed, process ended at once.
    [[noreturn]] void ShutDown();
    // A quit request from another process: destroy the window, end at once.
    [[noreturn]] void QuitProgram();

    void SaveWindowState();
    void RestoreWindowState();

    // One second's work of the tick at `now` (the tick passes the wall clock; a long-run
    // measurement passes its own).
    void TickOnce(const QDateTime &now);
    // Number of seconds the tick has run; used by tests through the log.
    qint64 TickCount() const { return m_tickCount; }

    // Today page.
    void ShowDateLine(const QDate &date);
    void ShowComingFeasts();
    void LoadMemos();
    // The sync with the CalDAV server of [Sync] Url: started, reconfigured or stopped as the
    // settings say; "立即同步".
    void ApplySyncSettings();
    void SyncNowExecute();
    void ShowTodayMemo();
    // The once-a-day refresh of the today page (also at start).
    void RefreshTodayPage();
    // The every-second refresh of the status bar and the start-time lines.
    void RefreshStatus();
    void RefreshWeather();
    void ShowWeather();
    // The fetcher's answer for the today page arrived (3096 "Wea").
    void OnWeatherReady(bool ok);
    // The weather function on (fetch, widgets redraw) or off (weather widgets and their
    // sections deleted, the panel cleared).
    void EnableWeather(bool on);
    // Not silent: its boxes, and those of the updater on X11, belong to `asker` (the
    // window the user asked from; the main window when none).
    void RunUpdater(bool silent, QWidget *asker = nullptr);
    // The options dialog at one of its pages; its settings applied on 确定 and 应用.
    void OpenOptions(int page) override;
    // Applies the settings the options dialog wrote (style, fonts, tray, timers, pages).
    void ApplyOptions();
    // The memo editor for today, near the work area's centre.
    void NewEventExecute();
    // The calendar page, built when first opened.
    class CalendarPage *calendarPage();
    // The task page, made when first opened (it is not on the first screen).
    QWidget *taskPage();
    // The todo page, built when first opened; "新待办" adds an item on it.
    class TodoPage *todoPage();
    void NewTodoExecute();
    // The desktop widgets' page, built when first opened.
    DeskWidgetsPage *DeskPage();
    DeskWidgetManager *Desk() const { return m_desk; }

    // What the desktop widgets ask of the main window.
    void ShowMainPage(MainPage page) override;
    bool EditMemo(const QDate &day, const QPoint &at) override;

    // Styles and fonts.
    void ApplyStyle(int style);
    int CurrentScheme() const { return m_scheme; }
    void ApplyUIFont(const FontSpec &font);
    static void ColorPages(QTabWidget *pages, const QColor &color, const QColor &colorTo);
    static void SetTabsVisible(QTabWidget *pages, bool visible);

    // Tray.
    QString BuildTrayHint(const QDateTime &now = QDateTime::currentDateTime()) const;
    // 0 while the chime runs, 1 while it is paused.
    int TrayBackground() const { return m_trayBackground; }
    QPixmap TrayPicture() const { return m_trayPicture; }
    QMenu *TrayMenu() const { return PopupMenu1; }
    // Item visibility of the tray menu, as when it opens.
    void PrepareTrayMenu();
    // Blinks the tray icon `times` times without blocking (a test run of a reminder).
    void FlashTrayIcon(int times = 3);
    bool TrayFlashing() const { return m_flashSteps > 0; }
    // The tray clock window can be shown when a display with a screen exists.
    void SetTrayClockActive(bool active);
    TrayClockWindow *TrayClock() const { return m_trayClock; }

    // The today page's copy menu opened over `on` (a forecast line or anything else).
    void PreparePopWea(QWidget *on);
    QMenu *WeaMenu() const { return popWea; }

    // The manager of the live global hot keys.
    HotKeyManager *HotKeys() const { return m_hotKeys; }
    // Applies the state of "禁用热键": frees every key, or reloads and takes the stored
    // keys; stores the switch. The options dialog runs it after saving its hot-key page.
    void DisableHKExecute();

    // Shown, restored from the task bar, raised and activated (the tray icon's click after
    // the interface password).
    void ShowMainWindow();

    // The action or control named as the designer named it (actExit, btnPause, PauseRep …).
    QAction *Action(const QString &name) const { return m_actions.value(name); }

    // Session end and suspend from logind, with the shutdown lock kept while reminders
    // of the shutdown tasks are on screen.
    void ConnectSession(LogindWatcher *watch);
    // A reminder window was put on screen (the shutdown waits for those of its tasks).
    void ReminderWindowShown(QWidget *window);

signals:
    // Hooks of the one-second tick for the managers of later modules.
    void taskTick();
    void dayChanged();
    void chimeCheck();
    // Session events: shutdown tasks and the schedule pass after a resume.
    void runShutdownTasks();
    void recomputeSchedules();
    // The wall clock moved by more than a second against the tick's expectation.
    void clockJumped(qint64 deltaMs);
    // The style (scheme number) now in force.
    void styleApplied(int scheme);
    // The memo store was read again.
    void memosChanged();
    // The options dialog wrote its settings; pages re-read theirs.
    void optionsApplied();
    // The weather's city, service or switch changed.
    void weatherSettingsChanged();
    // A network connection appeared since the last check (updater, weather).
    void connectionRestored();
    // The fetcher wrote the history texts into Temp.dat (3097; `ok` false: it wrote nothing).
    void historyReady(bool ok);
    // The first screen is painted (or the window starts hidden): the rest of the start-up follows.
    void firstScreenShown();
    // Keep the session from ending while `guard` lives (shutdown reminders on screen).
    void holdShutdown(QObject *guard);
    // The shutdown tasks are done and the program leaves.
    void leavingForShutdown();
    // The festival store was rewritten and the date manager reloaded it.
    void feastsChanged();
    // The todo page wrote the todo file.
    void todoChanged();

public slots:
    void OnShutdownRequested();
    // The system goes down now, whatever is still on screen.
    void OnShutdownLockReleased();
    void OnSuspending();
    void OnResumed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void TimerTimer();
    void TmrDelayExecTimer();
    void tmrMemTimer();
    void tmrFreshWeaTimer();
    void tmrChkOnlineTimer();

private:
    void FormCreate();
    void FormDestroy();
    void FormResize();
    void InitSharedState();
    void InitControls();
    void LoadTasks();
    void LoadSettings();
    // Today-page fonts, the weather labels and the weather interval from the settings.
    void ApplyTodaySettings();
    // The autostart entry made or removed as "AutoRun" says.
    void ApplyAutoStart();
    void ThdLoadStep();
    void ThdLoadVCLStep();
    void ThdLoadPlugStep();
    // Desk widgets, plug-ins, the weather fetch and the autostart entry wait for the first
    // screen: it is what the user looks at when the program starts.
    void StartAfterFirstScreen();
    void RunAfterFirstScreen();
    // A start-up step that failed: logged and told (the window goes on without it).
    void ReportLoadError(const std::exception &e);
    void ArmTick();
    void CheckShutdownWindows();
    void LeaveForShutdown();

    // Building the window (MainWindowBuild.cpp).
    void BuildWindow();
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildSideBar();
    void BuildPages();
    void BuildTodayPage(QWidget *page);
    void BuildStatusBar();
    void LoadSkinPictures();
    QAction *MakeAction(const QString &name, const QString &text, std::function<void()> run = {},
                        bool available = true);
    QAction *Proxy(QObject *parent, const QString &text, QAction *target);
    void MakeLink(QLabel *label, std::function<void()> run);

    // Frame behaviour.
    QIcon CaptionPicture(const QString &name, bool hover) const;
    void UpdateRegion();
    void ToggleMaximized();
    void btnMinClick();
    void btnCloseClick();

    // Actions (MainWindowActions.cpp).
    void pgcAllChange(int index);
    void OpenInfoPage(int item);
    void PauseRepExecute();
    void actMuteExecute();
    void nCopyDateClick();
    void nCopyWeaClick();
    void nCopyAllWeaClick();
    void actHelpExecute();
    void actFeastExecute();
    // The about box at page 0 ("关于") or 1 ("历史"); one at a time.
    void ShowAbout(int page);
    void OpenWeatherSite();
    void RunDesktopTool(const QStringList &candidates, const QString &what);
    void CenterTodayLabels();

    // Desktop widgets (MainWindowDesk.cpp).
    void InstallDesk();
    void LoadDeskWnds();
    void NewNoteExecute();
    DeskWidgetManager *m_desk = nullptr;
    DeskWidgetsPage *m_deskPage = nullptr;

    // Global hot keys (MainWindowHotKeys.cpp).
    void InstallHotKeys();
    void UnregisterHotKeys();
    void MirrorHotKeys();

    // Plug-ins and module switches (MainWindowPlugins.cpp).
    void InstallPlugins();
    void SetToolsPanelVisible(bool visible);
    void OpenPlugin(const QString &name);
    void OpenPlugSet(int page);
    void ApplyModuleSwitches();

    // Tray (MainWindowTray.cpp).
    void CreateTray();
    void BuildTrayMenu();
    void UpdateTrayIcon();
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);

    bool m_bootStart;
    bool m_destroyed = false;
    enum { fsWaiting, fsPainting, fsDone } m_firstScreen = fsWaiting;
    bool m_lastOnline = true;
    QString m_lastDay;
    qint64 m_expectedTick = 0;
    qint64 m_tickCount = 0;
    QString m_trayHint;
    // Reminder windows opened by the shutdown tasks, and what keeps the session for them.
    bool m_collectShutdownWindows = false;
    bool m_leaving = false;
    QList<QPointer<QWidget>> m_shutdownWindows;
    QPointer<QObject> m_shutdownGuard;
    int m_scheme = 0;
    qreal m_dpr = 1.0;

    QTimer Timer, TmrDelayExec, tmrMem, tmrFreshWea, tmrChkOnline, TmrFreshCal;

    QHash<QString, QAction *> m_actions;

    // Caption strip and frame.
    QWidget *frame = nullptr;
    QWidget *pnlCaption = nullptr;
    QLabel *imgTitle = nullptr, *lblTitle = nullptr;
    QToolButton *btnMin = nullptr, *btnMax = nullptr, *btnClose = nullptr;
    QHash<QToolButton *, QString> m_captionPictures;
    QHash<QToolButton *, bool> m_captionHover;
    FramelessWindowHelper *m_drag = nullptr;

    // Menus, tool bar, side bar, pages, status bar.
    QWidget *AdvPanel3 = nullptr;
    QMenuBar *AdvToolBar4 = nullptr;
    QWidget *pnlToolBar = nullptr;
    QToolBar *AdvToolBar1 = nullptr;
    QMenu *N56Menu = nullptr;
    QAction *N56 = nullptr;
    QList<QPixmap> ImgLstTB, ImgLstSB, ImgLstTray;
    QPixmap m_lvHeader;
    QToolBox *SideBar = nullptr;
    QListWidget *lstInfo = nullptr, *lstTools = nullptr;
    QTabWidget *pgcAll = nullptr;
    QWidget *tsToday = nullptr, *tsTask = nullptr, *tsTodo = nullptr, *tsCal = nullptr, *tsNote = nullptr;
    class CalendarPage *m_calPage = nullptr;
    QWidget *m_taskPage = nullptr;
    class TodoPage *m_todoPage = nullptr;
    QWidget *StatusBar = nullptr;
    QLabel *lblLeft = nullptr, *lblRight = nullptr, *Image3 = nullptr;
    QLabel *lblSync = nullptr;
    class SyncRunner *m_sync = nullptr;
    QStringList m_syncWhere; // server, login and calendars of the running sync
    void ShowSyncLine(const QString &text, const QString &detail, bool failed);
    void SyncChangedFiles(const QStringList &names);
    void ReloadSyncedTasks();

    // Today page.
    QWidget *pnlTDLeft = nullptr, *pnlTDRight = nullptr, *pnlCity = nullptr;
    QWidget *pnlTask = nullptr, *pnlMemo = nullptr, *pnlFeast = nullptr;
    QLabel *lblDT = nullptr, *lblJR = nullptr, *lblBoot = nullptr, *lblBoot2 = nullptr;
    QLabel *lblCity = nullptr, *lblTemp = nullptr;
    QLabel *lbl1 = nullptr, *lbl2 = nullptr, *lbl3 = nullptr;
    QLabel *img1 = nullptr, *img2 = nullptr, *img3 = nullptr;
    QLabel *lblWeaSite = nullptr, *lblWeaSet = nullptr;
    QLabel *lblTaskInfo = nullptr, *lblMemo = nullptr, *Label2 = nullptr;
    QLabel *lblDay[7] = {};
    QMenu *popWea = nullptr;
    QAction *nCopyDate = nullptr, *nCopyWea = nullptr, *nCopyAllWea = nullptr;
    QPointer<QLabel> m_popWeaLine;
    QString m_weaCity;
    QString m_weaText;        // today's weather, for the tray hint
    bool m_weaFailed = false; // the last fetch for the panel failed
    void ClearWeatherPanel();
    QStringList m_todayMemo;

    // Tray.
    QSystemTrayIcon *Tray = nullptr;
    QMenu *PopupMenu1 = nullptr;
    int m_trayBackground = 0;
    QString m_trayText;
    QPixmap m_trayPicture;
    TrayClockWindow *m_trayClock = nullptr;
    QPointer<FestivalListWindow> m_frmFeastList;
    QPointer<AboutDialog> m_frmAbout;
    int m_flashSteps = 0;

    HotKeyManager *m_hotKeys = nullptr;
};

extern MainWindow *FrmMain;
