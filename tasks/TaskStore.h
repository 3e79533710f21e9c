// The task manager: the task records and their file (Data/Task.dat), schedule rules and
// the runner that decides when a task is due. Main thread only; QtCore only.
#pragma once

#include "tasks/SecretStore.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskInterfaces.h"
#include "tasks/TaskItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The Gregorian date of lunar day `day` of month `month` (1..12) in lunar year `year`, as
// the lunar schedules count it: a day the month lacks gives the month's last day; with
// `leap`, the leap repetition of the month in a year that has one (else the ordinary
// month). Throws std::invalid_argument outside MinYear..MaxYear or for a bad month or day.
QDate LunarScheduleDate(int year, int month, int day, bool leap = false);

// Schedule values of the task editor, passed as data.
struct ScheduleInput
{
    int Kind = 2;        // index of the schedule page, 0..11
    QString A, B, C;     // the page's values as typed (kind 8: flags as "-1"/"0")
    QList<int> WeekDays; // kind 3: ticked days, 1 = Monday .. 7 = Sunday, box order
    bool Lunar = false;  // kinds 4, 5, 6
    // Kind 5: the leap-month choice (TP::LunarLeap); unset leaves the stored choice alone.
    std::optional<bool> LunarLeap;
    // Kinds 2 and 3: the official-calendar choice (TP::DayFilter); unset keeps the stored one.
    std::optional<DayFilter> Days;
    QString WindowStart; // "yyyy-mm-dd hh:nn"
    QString WindowEnd;   // "yyyy-mm-dd hh:nn"
    bool NoEnd = true;
};

class TaskStore : public QObject
{
    Q_OBJECT
public:
    TaskStore();
    ~TaskStore() override;

    // ---- wiring (all optional; without them the system clock is used and the rest is
    // skipped) ----
    void SetView(ITaskView *view) { TaskView = view; }
    void SetClock(ITaskClock *clock) { m_clock = clock ? clock : &m_systemClock; }
    void SetBootClock(ITaskBootClock *boot) { m_boot = boot ? boot : &m_systemBoot; }
    void SetIdle(ITaskIdle *idle) { m_idle = idle; }
    void SetInput(ITaskInput *input) { m_input = input; }
    void SetReceivers(ITaskActionExecutor *actions, ITaskConfirmWindow *confirm, ITaskReminderWindow *reminder)
    {
        m_actions = actions;
        m_confirm = confirm;
        m_reminder = reminder;
    }
    void SetActionExecutor(ITaskActionExecutor *actions) { m_actions = actions; }
    void SetConfirmWindow(ITaskConfirmWindow *confirm) { m_confirm = confirm; }
    void SetReminderWindow(ITaskReminderWindow *reminder) { m_reminder = reminder; }
    void SetErrorSink(ITaskErrorSink *sink) { m_errors = sink; }
    void SetSecretStore(ITaskSecretStore *store) { m_secrets = store; }
    // Task file and older INI task file; TaskPath and AppPath + "Data/Tasks.dat" by default.
    void SetFiles(const QString &taskFile, const QString &legacyFile);
    QString TaskFile() const { return m_taskFile; }
    QString LegacyTaskFile() const { return m_legacyFile; }

    // Whether the "Task" module is on; CfgMgr's answer by default (true without CfgMgr).
    std::function<bool()> ModuleEnabled;
    // Refreshes the desk day schedule after a due task.
    std::function<void()> DeskDayRefresh;
    // Started with the first argument "Boot", and the boot tick taken then.
    bool StartedByBoot = false;
    quint32 BootTickMs = 0;
    // Time server of the time-sync action, for its list detail.
    QString TimeHost;

    std::vector<std::unique_ptr<TaskItem>> TaskList;
    ITaskView *TaskView = nullptr;
    QString LastMinute;
    // "yyyy-mm-dd hh:nn:ss" of the last tick; empty at creation and after a clock jump.
    QString LastSecond;
    qint64 LastSecondEpoch = 0; // the same second, kept so a tick needs not read the text back

    // ---- store ----
    TaskItem *ParseTaskText(const QString &id, const QString &text);
    TaskItem *FindTask(const QString &id) const;
    void ForgetTask(const QString &id);
    bool SaveTask(TaskItem *record);
    bool LoadTaskFile();
    void DeleteTask(const QString &id, bool toBin);
    void RestoreTask(const QString &id, bool restore);
    void ClearSection(const QString &name);
    TaskItem *CopyTask(const QString &id);
    bool ExportAllTasks(const QString &path);
    bool ExportSelectedTasks(const QString &path);
    bool ImportTasks(const QString &path);
    // After the user confirmed: drops the active tasks and imports the file.
    bool OpenTaskList(const QString &path);
    void ConvertLegacyTasks();
    void FillView();
    void ShowTaskRow(const TaskItem *record);
    void ShowTaskRow(const QString &id);
    void DeleteSelectedToBin();
    static void SetDefaultParam(TaskItem &record, int i, const QString &value);
    // IDs and stored texts of a section of the file ("Using" or "Deled").
    QList<QPair<QString, QString>> SectionTasks(const QString &name);
    // A secret of a task from the keyring (MailPassword or DialPassword); empty without
    // one. Only mail and dial-up tasks have secrets: for any other task the keyring is
    // not asked.
    QString TaskSecret(const QString &id, int param) const;
    // Stores (or, when empty, removes) a secret of a task; false with the keyring's reason.
    bool SetTaskSecret(const QString &id, int param, const QString &value, QString *error = nullptr);

    // ---- schedule ----
    void ApplySchedule(const ScheduleInput &input, TaskItem &record);
    void ComputeNextRun(TaskItem &record);
    bool AdvanceNextRun(TaskItem &record);
    bool CheckWindow(TaskItem &r, bool saveUnchanged = true);

    // ---- runner ----
    void Tick();
    void TaskDue(TaskItem *record, bool run);
    void RunTask(const QString &actionCode, TaskItem *record, bool overdue, const QString &dueText);
    void ShowReminder(std::unique_ptr<TaskItem> copy, const QString &dueText, bool overdue);
    bool CheckOverdue(TaskItem &record);
    // Runs the at-shutdown tasks not run yet; the number that ran.
    int RunShutdownTasks();
    void StartTask(const QString &id);
    void StopTask(const QString &id);
    // Removes the task from the list and the file; with `toBin` it goes to the recycle bin.
    void RemoveTask(const QString &id, bool toBin = false);
    // Runs a task at once as the task page's "测试"/"运行" does: a reminder shows a copy (its
    // schedule left alone), any other task runs its action. False when there is no such task.
    bool RunNow(const QString &id);

    // ---- passes the program calls ----
    // Start: converts the older file, loads the task file, clears the per-run marks and
    // checks every window.
    bool LoadTasks();
    // The task file changed under the running program (a sync): read it again, keeping the
    // marks of this run.
    void ReloadTasks();
    // Resume from suspend: every task's overdue check and window check.
    void ResumeCheck();
    // The window check of every task (after a time-zone or settings change).
    void RecomputeAll();
    // The wall clock jumped by `deltaMs` (time sync, manual change): a forward jump gets
    // the overdue pass at once; either way the next tick checks every task again.
    void OnClockJump(qint64 deltaMs);

    // Present wall-clock time (local date and time without zone arithmetic).
    QDateTime Now() const;
    // Started tasks still to run today ("今日 n 个任务").
    int TodayTaskCount() const;

signals:
    // Something the user should know once, not an error: "2027年的放假安排尚未公布…".
    void notice(const QString &text);
    // The tasks or the task file changed. Sent once for a burst of changes, when the
    // event loop runs again, so views never refresh in the middle of an operation.
    void tasksChanged();
    // A task's action or reminder is being run (due, overdue or asked for).
    void taskFired(const QString &id, const QString &name);

private:
    void Announce();
    // Boot and shutdown marks of this run, by task ID.
    using RunMarks = QHash<QString, QPair<QString, QString>>;
    // Reads the task file, gives each task its marks of `marks` (none when absent) and checks
    // every window.
    bool ReadTasksKeepingMarks(const RunMarks &marks);
    // Count-downs due in the seconds between the last tick and this one.
    void RunSkippedCountDowns(const QString &prevS, const QString &nowS);

    void Report(const QString &logText, const QString &boxText);
    // Reads the task file; false (reported) when it exists but cannot be used.
    bool OpenDocument(TaskDocument &doc);
    // Reads the lines of a task-list exchange file (GB18030, so GBK files read unchanged);
    // false (reported) when it is unusable.
    bool ReadTaskList(const QString &path, QStringList &lines);
    bool ImportLines(const QStringList &lines);
    // Writes the task file; a failure is reported as `what`, naming the task when given.
    bool WriteDocument(const TaskDocument &doc, const QString &what, const QString &taskName = QString());
    void MoveSecretsOut(TaskItem &record);
    void ComputeNextRunCore(TaskItem &record);
    void AdvanceCore(TaskItem &record);
    // Moves a daily or weekly NextRun past the days its DayFilter excludes.
    void SkipExcludedDays(TaskItem &record);
    bool DayAllowed(const TaskItem &record, const QDate &date);
    qsizetype IndexOf(const TaskItem *record) const;

    QString m_taskFile, m_legacyFile;
    SystemTaskClock m_systemClock;
    SystemBootClock m_systemBoot;
    ITaskClock *m_clock = &m_systemClock;
    ITaskBootClock *m_boot = &m_systemBoot;
    ITaskIdle *m_idle = nullptr;
    ITaskInput *m_input = nullptr;
    ITaskActionExecutor *m_actions = nullptr;
    ITaskConfirmWindow *m_confirm = nullptr;
    ITaskReminderWindow *m_reminder = nullptr;
    ITaskErrorSink *m_errors = nullptr;
    ITaskSecretStore *m_secrets = nullptr;
    // Set when the task file could not be read: it was kept aside and the next save
    // starts a new file.
    bool m_fileBroken = false;
    // Idle time at the last idle run, where no synthetic input could reset it.
    QHash<QString, qint64> m_idleBase;
    bool m_announcePending = false;
    // Years without an official arrangement the user was already told about.
    QSet<int> m_toldYears;
};

// The single task manager of the program (created at start-up), or none.
extern TaskStore *TaskMgr;

// AES-128 ECB text of the older dial-up password form (key: first 16 characters of the
// festival key text). Only read, to move such passwords into the keyring.
QString DecryptText(const QString &hex, const QString &keyText);
QString EncryptText(const QString &text, const QString &keyText);
