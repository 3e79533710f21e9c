// The runner: due tasks, missed runs, start-up, idle and shutdown triggers.
#include "tasks/TaskStore.h"

#include "core/Globals.h"
#include "tasks/TaskTime.h"
#include "core/Common.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The longest gap between two ticks whose count-downs still run as on time.
constexpr qint64 kCatchUpSeconds = 60;

// True when `text` is a canonical "yyyy-mm-dd hh:nn[:ss]" that lies after `nowS`: such a
// task cannot be overdue, and the text comparison spares parsing it every minute.
bool PlainlyAhead(const QString &text, const QString &nowS)
{
    if ((text.size() != 16 && text.size() != 19) || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':'))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && i != 10 && i != 13 && i != 16 && !text.at(i).isDigit())
            return false;
    return text > nowS;
}

} // namespace

void TaskStore::Tick()
{
    if (ModuleEnabled && !ModuleEnabled())
        return;
    const QDateTime now = Now();
    const QString nowM = MinuteText(now);
    const QString nowS = SecondText(now);
    const bool newMinute = LastMinute != nowM;
    // A tick that came late (or skipped a second) still owes the count-downs of the
    // seconds it passed over; set first so a nested tick does not look at them again.
    // After a longer gap they are overdue, and the overdue pass shows them so.
    QString prevS;
    if (!LastSecond.isEmpty() && LastSecond < nowS && now.toSecsSinceEpoch() - LastSecondEpoch <= kCatchUpSeconds)
        prevS = LastSecond;
    LastSecond = nowS;
    LastSecondEpoch = now.toSecsSinceEpoch();
    RunSkippedCountDowns(prevS, nowS);
    for (size_t i = TaskList.size(); i-- > 0;) {
        if (i >= TaskList.size())
            continue; // a run removed tasks behind us
        TaskItem *t = TaskList[i].get();
        if (t->NextRunText == TaskWords::Finished || t->StateText == TaskWords::Stopped)
            continue;
        const int kind = TaskInt(t->P(TP::ScheduleKind), -1);
        switch (kind) {
        case 7:
            if (t->P(TP::NextRun) == nowS)
                TaskDue(t, true);
            break;
        case 9:
            if (StartedByBoot && t->P(TP::RanAtBoot) != QLatin1String("1")) {
                const quint32 elapsed = quint32(m_boot->MillisecondsSinceBoot()) - BootTickMs;
                const qint64 needed = qint64(TaskInt(t->P(TP::SchedA), 0)) * 3600 + TaskInt(t->P(TP::SchedB), 0) * 60 +
                                      TaskInt(t->P(TP::SchedC), 59);
                if (qint64(elapsed) >= needed * 1000) {
                    t->P(TP::RanAtBoot) = QStringLiteral("1");
                    TaskDue(t, true);
                }
            }
            break;
        case 10: {
            if (!m_idle)
                break;
            const qint64 idle = m_idle->IdleMilliseconds();
            if (idle < 0)
                break;
            qint64 base = m_idleBase.value(t->ID, 0);
            if (idle < base)
                base = 0; // there was input since the last run
            m_idleBase.remove(t->ID);
            const qint64 needed = qint64(TaskInt(t->P(TP::SchedA), 0)) * 3600 + TaskInt(t->P(TP::SchedB), 0) * 60 +
                                  TaskInt(t->P(TP::SchedC), 0);
            if ((idle - base) / 1000 >= needed) {
                const QString id = t->ID;
                TaskDue(t, true);
                // Start the idle count again so the task waits for another idle spell.
                if (!m_input || !m_input->SendSyntheticKeyPress())
                    m_idleBase.insert(id, idle);
            } else if (base > 0) {
                m_idleBase.insert(t->ID, base);
            }
            break;
        }
        case 11: break;
        default:
            if (t->P(TP::NextRun).left(16) == nowM)
                TaskDue(t, true);
        }
        if (newMinute && i < TaskList.size() && TaskList[i].get() == t && !PlainlyAhead(t->P(TP::NextRun), nowS))
            CheckOverdue(*t);
    }
    LastMinute = nowM;
}

void TaskStore::RunSkippedCountDowns(const QString &prevS, const QString &nowS)
{
    if (prevS.isEmpty())
        return;
    // Due in (prevS, nowS): the seconds no tick saw, oldest first.
    QList<std::pair<QString, QString>> due;
    for (size_t i = TaskList.size(); i-- > 0;) {
        const TaskItem *t = TaskList[i].get();
        if (t->NextRunText == TaskWords::Finished || t->StateText == TaskWords::Stopped ||
            t->P(TP::ScheduleKind) != QLatin1String("7"))
            continue;
        const QString &next = t->P(TP::NextRun);
        if (next.size() == nowS.size() && next > prevS && next < nowS)
            due.append({next, t->ID});
    }
    std::stable_sort(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[next, id] : std::as_const(due)) {
        TaskItem *t = FindTask(id);
        // An earlier run may have changed it.
        if (t && t->P(TP::NextRun) == next && t->StateText != TaskWords::Stopped)
            TaskDue(t, true);
    }
}

void TaskStore::TaskDue(TaskItem *record, bool run)
{
    if (!record)
        return;
    const QString name = record->Name;
    try {
        if (!AdvanceNextRun(*record))
            return;
        if (record->IsReminder())
            record->P(TP::ReminderShown) = QStringLiteral("0");
        // The schedule has moved on before the action runs, so a nested tick cannot
        // run this occurrence again.
        record->SyncDisplay();
        const QString id = record->ID;
        if (run)
            RunTask(record->P(TP::ActionCode), record, false, QString());
        record = FindTask(id);
        if (record) {
            if (record->P(TP::DeleteAfterRun) != QLatin1String("1")) {
                CheckWindow(*record);
                record->SyncDisplay();
                SaveTask(record);
                ShowTaskRow(record);
            } else {
                RemoveTask(id);
            }
        }
        if (DeskDayRefresh)
            DeskDayRefresh();
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        Report(QStringLiteral("任务到时处理出错! ") + name + QStringLiteral(" ") + msg,
               QStringLiteral("任务到时处理出错!\r\n") + name + QStringLiteral("\r\n") + msg);
    }
}

void TaskStore::RunTask(const QString &actionCode, TaskItem *record, bool overdue, const QString &dueText)
{
    if (!record || record->Name.isEmpty() || record->ID.isEmpty())
        return;
    emit taskFired(record->ID, record->Name);
    try {
        auto copy = std::make_unique<TaskItem>(*record);
        for (int param : {int(TP::MailPassword), int(TP::DialPassword)})
            if (copy->P(param).isEmpty())
                copy->P(param) = TaskSecret(record->ID, param);
        if (TaskInt(actionCode, acReminder) != acReminder) {
            if (TaskFlag(record->P(TP::ConfirmFirst), false)) {
                if (m_confirm)
                    m_confirm->ShowConfirm(std::move(copy));
            } else if (m_actions) {
                m_actions->ExecuteAction(actionCode, std::move(copy));
            }
        } else {
            WriteLog(QStringLiteral(" 执行任务：提醒 ") + record->Name);
            ShowReminder(std::move(copy), dueText, overdue);
        }
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        Report(QStringLiteral("运行任务出错! ") + record->Name + QStringLiteral(" ") + msg,
               QStringLiteral("运行任务出错!\r\n") + record->Name + QStringLiteral("\r\n") + msg);
    }
}

void TaskStore::ShowReminder(std::unique_ptr<TaskItem> copy, const QString &dueText, bool overdue)
{
    if (!copy || copy->P(TP::ReminderHidden) == QLatin1String("1") || !m_reminder)
        return;
    const bool transparent = copy->P(TP::ReminderStyle) == QLatin1String("2");
    m_reminder->ShowReminder(std::move(copy), transparent, dueText, overdue);
}

bool TaskStore::CheckOverdue(TaskItem &r)
{
    if (r.Name.isEmpty() || r.P(TP::State) != TaskWords::Started)
        return false;
    QDateTime due;
    if (!TryParseWallTime(r.P(TP::NextRun), due))
        return false;
    const QDateTime now = Now();
    if (now < due)
        return false;
    try {
        const QString dueText = r.P(TP::NextRun);
        const QString id = r.ID;
        const int kind = TaskInt(r.P(TP::ScheduleKind), -1);
        const bool runMissed = TaskFlag(r.P(TP::RunMissed));
        TaskItem *rec = &r;
        if (kind == 6 || kind == 7) {
            r.P(TP::LastRun) = MinuteText(now);
            r.P(TP::State) = TaskWords::Stopped;
            r.SyncDisplay();
            if (runMissed)
                RunTask(r.P(TP::ActionCode), &r, true, dueText);
        } else if (kind == 9 || kind == 10 || kind == 11) {
            ComputeNextRun(r);
        } else {
            ComputeNextRun(r);
            r.P(TP::LastRun) = MinuteText(now);
            r.SyncDisplay();
            if (runMissed)
                RunTask(r.P(TP::ActionCode), &r, true, dueText);
        }
        rec = FindTask(id);
        if (!rec)
            return true;
        rec->SyncDisplay();
        SaveTask(rec);
        ShowTaskRow(rec);
        return true;
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        Report(QStringLiteral("检查计划任务过期时出错! ") + r.Name + QStringLiteral(" ") + msg,
               QStringLiteral("检查计划任务过期时出错!\r\n") + r.Name + QStringLiteral("\r\n") + msg);
        return false;
    }
}

int TaskStore::RunShutdownTasks()
{
    if (ModuleEnabled && !ModuleEnabled())
        return 0;
    int ran = 0;
    for (size_t i = TaskList.size(); i-- > 0;) {
        if (i >= TaskList.size())
            continue;
        TaskItem *t = TaskList[i].get();
        if (t->P(TP::NextRun) == TaskWords::Finished || t->P(TP::State) == TaskWords::Stopped ||
            t->P(TP::RanAtShutdown) == QLatin1String("1") || t->P(TP::ScheduleKind) != QLatin1String("11"))
            continue;
        t->P(TP::RanAtShutdown) = QStringLiteral("1");
        // The confirmation's count-down cannot run out before the session ends, and the
        // user asked not to have the action without it.
        if (!t->IsReminder() && TaskFlag(t->P(TP::ConfirmFirst), false)) {
            WriteLog(QStringLiteral("关机时不运行需要确认的任务 ") + t->Name);
            continue;
        }
        RunTask(t->P(TP::ActionCode), t, false, QString());
        ++ran;
    }
    return ran;
}

void TaskStore::StartTask(const QString &id)
{
    TaskItem *t = FindTask(id);
    if (!t || t->Name.isEmpty() || t->ID.isEmpty())
        return;
    const QString kind = t->P(TP::ScheduleKind);
    if (kind == QLatin1String("7") || kind == QLatin1String("11"))
        ComputeNextRun(*t);
    if (!(t = FindTask(id)))
        return;
    CheckOverdue(*t);
    if (!(t = FindTask(id)))
        return;
    CheckWindow(*t);
    t->P(TP::State) = TaskWords::Started;
    t->StateText = TaskWords::Started;
    ShowTaskRow(t);
    SaveTask(t);
}

void TaskStore::StopTask(const QString &id)
{
    TaskItem *t = FindTask(id);
    if (!t)
        return;
    t->P(TP::State) = TaskWords::Stopped;
    t->StateText = TaskWords::Stopped;
    ShowTaskRow(t);
    SaveTask(t);
}

void TaskStore::RemoveTask(const QString &id, bool toBin)
{
    if (TaskView)
        for (int r = TaskView->RowCount(); r-- > 0;)
            if (TaskView->SubItem(r, 10) == id) {
                TaskView->DeleteRow(r);
                break;
            }
    DeleteTask(id, toBin);
}

bool TaskStore::RunNow(const QString &id)
{
    TaskItem *t = FindTask(id);
    if (!t)
        return false;
    const QString due = Now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!t->IsReminder()) {
        RunTask(t->P(TP::ActionCode), t, false, due);
        return true;
    }
    auto copy = std::make_unique<TaskItem>(*t);
    copy->P(TP::ReminderHidden) = QStringLiteral("0");
    emit taskFired(t->ID, t->Name);
    ShowReminder(std::move(copy), due, false);
    return true;
}
