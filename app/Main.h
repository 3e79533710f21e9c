// The main window: owner of the timers that drive the program.
#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTimer>

class QLabel;
class TLogindWatch;

class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(bool bootStart, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The exit request of the menu, the close button and the widgets.
    void ExitProgram();
    // Orderly end: timers off, window destroyed, process ended at once.
    [[noreturn]] void ShutDown();
    // A quit request from another process: destroy the window, end at once.
    [[noreturn]] void QuitProgram();

    void SaveWindowState();
    void RestoreWindowState();

    // Number of seconds the tick has run; used by tests through the log.
    qint64 TickCount() const { return m_tickCount; }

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
    // A network connection appeared since the last check (updater, weather).
    void connectionRestored();

public slots:
    void OnShutdownRequested();
    void OnSuspending();
    void OnResumed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void TimerTimer();
    void TmrDelayExecTimer();
    void tmrMemTimer();
    void tmrFreshWeaTimer();
    void tmrChkOnlineTimer();

private:
    void FormCreate();
    void FormDestroy();
    void InitSharedState();
    void InitControls();
    void LoadTasks();
    void LoadSettings();
    void ThdLoadStep();
    void ThdLoadVCLStep();
    void ArmTick();
    void ShowDateLine();
    void CreateTray();
    QString BuildTrayHint() const;

    bool m_bootStart;
    bool m_destroyed = false;
    bool m_lastOnline = true;
    QString m_lastDay;
    qint64 m_expectedTick = 0;
    qint64 m_tickCount = 0;

    QTimer Timer, TmrDelayExec, tmrMem, tmrFreshWea, tmrChkOnline, TmrFreshCal;
    QSystemTrayIcon *m_tray = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblTime = nullptr;
};

extern TFrmMain *FrmMain;
