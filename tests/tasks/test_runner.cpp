// The runner: due minutes, missed runs, boot delay, idle, shutdown, self-deleting tasks,
// stop and start, clock jumps and daylight-saving changes.
#include "tests/support/TaskTestSupport.h"

#include <QTimeZone>

TEST_F(TaskFixture, DueMinuteRunsOnceAndHandsTheRightReceiver)
{
    clock.Set("2024-05-10 07:59:00");
    TaskItem *rem = AddTask(U("提醒"), 2, QStringLiteral("1"), QStringLiteral("08:00"));
    rem->P(TP::ReminderStyle) = QStringLiteral("2");
    TaskItem *act = AddTask(QStringLiteral("act"), 2, QStringLiteral("1"), QStringLiteral("08:00"), {}, {}, true,
                             QStringLiteral("8"));
    TaskItem *ask = AddTask(QStringLiteral("ask"), 2, QStringLiteral("1"), QStringLiteral("08:00"), {}, {}, true,
                             QStringLiteral("1"));
    ask->P(TP::ConfirmFirst) = QStringLiteral("-1");
    TaskItem *hidden = AddTask(QStringLiteral("hidden"), 2, QStringLiteral("1"), QStringLiteral("08:00"));
    hidden->P(TP::ReminderHidden) = QStringLiteral("1");

    RunFor(180); // 07:59:00 .. 08:01:59, every second
    ASSERT_EQ(rx.got.size(), 3);
    // From the last task to the first.
    EXPECT_EQ(rx.got.at(0).kind, QStringLiteral("confirm"));
    EXPECT_EQ(rx.got.at(1).kind, QStringLiteral("action"));
    EXPECT_EQ(rx.got.at(1).code, QStringLiteral("8"));
    EXPECT_EQ(rx.got.at(2).kind, QStringLiteral("reminder"));
    EXPECT_TRUE(rx.got.at(2).transparent);
    EXPECT_FALSE(rx.got.at(2).overdue);
    EXPECT_EQ(rem->P(TP::LastRun), QStringLiteral("2024-05-10 08:00"));
    EXPECT_EQ(rem->P(TP::NextRun), QStringLiteral("2024-05-11 08:00"));
    EXPECT_EQ(rem->LastRunText, rem->P(TP::LastRun));
    EXPECT_EQ(hidden->P(TP::NextRun), QStringLiteral("2024-05-11 08:00"));
    EXPECT_EQ(act->NextRunText, QStringLiteral("2024-05-11 08:00"));

    // What the tick wrote is in the file.
    auto other = NewManager();
    other->LoadTaskFile();
    EXPECT_EQ(other->FindTask(rem->ID)->P(TP::NextRun), QStringLiteral("2024-05-11 08:00"));
}

TEST_F(TaskFixture, CountDownMatchesItsSecond)
{
    clock.Set("2024-05-10 09:00:05");
    TaskItem *t = AddTask(QStringLiteral("cd"), 7, QStringLiteral("0"), QStringLiteral("0"));
    EXPECT_EQ(t->P(TP::NextRun), QStringLiteral("2024-05-10 09:01:04"));
    RunFor(59); // through 09:01:03
    EXPECT_TRUE(rx.got.isEmpty());
    RunFor(1);
    ASSERT_EQ(rx.got.size(), 1);
    EXPECT_EQ(t->P(TP::NextRun), TaskWords::Finished);
    EXPECT_EQ(t->P(TP::State), TaskWords::Stopped);
    RunFor(120);
    EXPECT_EQ(rx.got.size(), 1);
}

TEST_F(TaskFixture, CountDownInASkippedSecondRunsOnceInDueOrder)
{
    // Ticks at :02 and then :05 (a late tick); count-downs due at :03, :04 and :05 all run
    // on the second tick, the skipped ones first and in due order, each only once.
    clock.Set("2024-05-10 09:00:00");
    TaskItem *late = AddTask(QStringLiteral("late"), 7, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"));
    TaskItem *on = AddTask(QStringLiteral("on"), 7, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("5"));
    TaskItem *early =
        AddTask(QStringLiteral("early"), 7, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"));
    EXPECT_EQ(early->P(TP::NextRun), QStringLiteral("2024-05-10 09:00:03"));
    clock.Set("2024-05-10 09:00:02");
    mgr->Tick();
    EXPECT_TRUE(rx.got.isEmpty());
    clock.Set("2024-05-10 09:00:05");
    mgr->Tick();
    ASSERT_EQ(rx.got.size(), 3);
    EXPECT_EQ(rx.got.at(0).name, QStringLiteral("early"));
    EXPECT_EQ(rx.got.at(1).name, QStringLiteral("late"));
    EXPECT_EQ(rx.got.at(2).name, QStringLiteral("on"));
    EXPECT_FALSE(rx.got.at(0).overdue);
    for (TaskItem *t : {late, on, early})
        EXPECT_EQ(t->P(TP::NextRun), TaskWords::Finished);
    RunFor(90);
    EXPECT_EQ(rx.got.size(), 3);

    // A tick held for minutes owes nothing on time: the overdue pass shows it late.
    rx.got.clear();
    clock.Set("2024-05-10 09:30:00");
    TaskItem *held = AddTask(QStringLiteral("held"), 7, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"));
    mgr->Tick();
    clock.Set("2024-05-10 09:32:05");
    mgr->Tick();
    ASSERT_EQ(rx.got.size(), 1);
    EXPECT_TRUE(rx.got.at(0).overdue);
    EXPECT_EQ(held->P(TP::State), TaskWords::Stopped);

    // After a clock jump the seconds jumped over are not owed: the overdue pass has them.
    rx.got.clear();
    clock.Set("2024-05-10 10:00:00");
    TaskItem *jumped =
        AddTask(QStringLiteral("jumped"), 7, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"), {}, false);
    mgr->Tick();
    clock.Set("2024-05-10 10:00:05");
    mgr->OnClockJump(5000);
    mgr->Tick();
    EXPECT_TRUE(rx.got.isEmpty());
    EXPECT_EQ(jumped->P(TP::State), TaskWords::Stopped);
}

TEST_F(TaskFixture, MissedRunsWithAndWithoutRunMissed)
{
    struct Case
    {
        int kind;
        bool runMissed;
        int runs;
        const char *next;
        const char *state;
    } cases[] = {
        {2, true, 1, "2024-05-11 10:00", "开始"}, {2, false, 0, "2024-05-11 10:00", "开始"},
        {0, true, 1, "2024-05-10 10:35", "开始"}, // every 15 min, from 10:20
        {6, true, 1, "2024-05-10 10:00", "停止"}, {6, false, 0, "2024-05-10 10:00", "停止"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        rx.got.clear();
        mgr->TaskList.clear();
        mgr->LastMinute.clear();
        clock.Set(c.kind == 0 ? "2024-05-10 09:45:00" : "2024-05-10 09:55:00");
        TaskItem *t = c.kind == 0   ? AddTask(QStringLiteral("m"), 0, QStringLiteral("15"), {}, {}, {}, c.runMissed)
                       : c.kind == 2 ? AddTask(QStringLiteral("m"), 2, QStringLiteral("1"), QStringLiteral("10:00"), {},
                                               {}, c.runMissed)
                                     : AddTask(QStringLiteral("m"), 6, QStringLiteral("2024-05-10"),
                                               QStringLiteral("10:00"), {}, {}, c.runMissed);
        EXPECT_EQ(t->P(TP::NextRun), QStringLiteral("2024-05-10 10:00"));
        // The program was closed from 09:55 to 10:20; the first minute after the start:
        clock.Set("2024-05-10 10:20:07");
        RunFor(120);
        ASSERT_EQ(rx.got.size(), c.runs);
        if (c.runs) {
            EXPECT_TRUE(rx.got.at(0).overdue);
            EXPECT_EQ(rx.got.at(0).dueText, QStringLiteral("2024-05-10 10:00"));
        }
        EXPECT_EQ(t->P(TP::NextRun), U(c.next));
        EXPECT_EQ(t->P(TP::State), U(c.state));
        EXPECT_EQ(t->P(TP::LastRun), QStringLiteral("2024-05-10 10:20"));
    }
}

TEST_F(TaskFixture, BootDelayOnlyAfterABootStart)
{
    for (bool byBoot : {false, true}) {
        SCOPED_TRACE(byBoot);
        rx.got.clear();
        mgr = NewManager();
        TaskItem *t =
            AddTask(QStringLiteral("boot"), 9, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
        mgr->StartedByBoot = byBoot;
        mgr->BootTickMs = 20000;
        boot.ms = 20000 + 3600 * 1000 - 1000;
        RunFor(1);
        EXPECT_TRUE(rx.got.isEmpty());
        boot.ms += 1000;
        RunFor(3);
        EXPECT_EQ(rx.got.size(), byBoot ? 1 : 0);
        if (byBoot) {
            EXPECT_EQ(t->P(TP::NextRun), TaskWords::AfterNextStart);
            EXPECT_EQ(t->P(TP::RanAtBoot), QStringLiteral("1"));
        }
    }
    // The mark of the last run does not survive a restart of the program.
    auto next = NewManager();
    next->LoadTasks();
    for (const auto &t : next->TaskList)
        EXPECT_TRUE(t->P(TP::RanAtBoot).isEmpty());
}

TEST_F(TaskFixture, IdleRunsAfterIdleSpellsAndPressesCtrl)
{
    TaskItem *t = AddTask(QStringLiteral("idle"), 10, QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("0"));
    idle.idleMs = 1799 * 1000;
    RunFor(1);
    EXPECT_TRUE(rx.got.isEmpty());
    idle.idleMs = 1800 * 1000;
    RunFor(1);
    ASSERT_EQ(rx.got.size(), 1);
    EXPECT_EQ(idle.presses, 1);
    EXPECT_EQ(idle.idleMs, 0);
    EXPECT_EQ(t->P(TP::NextRun), TaskWords::OnIdle);
    RunFor(5); // idle count starts again
    EXPECT_EQ(rx.got.size(), 1);
    idle.idleMs = 1800 * 1000;
    RunFor(1);
    EXPECT_EQ(rx.got.size(), 2);

    // StopAfterRun: once only. Without synthetic input the task keeps its own reference.
    rx.got.clear();
    mgr->TaskList.clear();
    mgr->SetInput(nullptr);
    TaskItem *once =
        AddTask(QStringLiteral("once"), 10, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    TaskItem *again =
        AddTask(QStringLiteral("again"), 10, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    once->P(TP::StopAfterRun) = QStringLiteral("-1");
    idle.idleMs = 10000;
    RunFor(1);
    EXPECT_EQ(rx.got.size(), 2);
    EXPECT_EQ(once->P(TP::State), TaskWords::Stopped);
    for (int s = 0; s < 9; ++s) {
        idle.idleMs += 1000;
        RunFor(1);
    }
    EXPECT_EQ(rx.got.size(), 2);
    idle.idleMs += 1000;
    RunFor(1);
    EXPECT_EQ(rx.got.size(), 3);
    EXPECT_EQ(again->P(TP::State), TaskWords::Started);
}

TEST_F(TaskFixture, ShutdownTasksRunOnTheFirstRequestOnly)
{
    AddTask(QStringLiteral("s1"), 11, {}, {}, {}, {}, true, QStringLiteral("26"));
    AddTask(QStringLiteral("s2"), 11);
    TaskItem *stopped = AddTask(QStringLiteral("s3"), 11);
    mgr->StopTask(stopped->ID);
    // Its confirmation could never count down before the session ends: it is left out.
    TaskItem *ask = AddTask(QStringLiteral("s4"), 11, {}, {}, {}, {}, true, QStringLiteral("26"));
    ask->P(TP::ConfirmFirst) = QStringLiteral("-1");
    RunFor(120);
    EXPECT_TRUE(rx.got.isEmpty());
    EXPECT_EQ(mgr->RunShutdownTasks(), 2);
    ASSERT_EQ(rx.got.size(), 2);
    EXPECT_EQ(rx.got.at(0).kind, QStringLiteral("reminder"));
    EXPECT_EQ(rx.got.at(1).kind, QStringLiteral("action"));
    EXPECT_EQ(mgr->RunShutdownTasks(), 0);
    EXPECT_EQ(rx.got.size(), 2);
    mgr->ModuleEnabled = [] { return false; };
    mgr->LoadTasks();
    EXPECT_EQ(mgr->RunShutdownTasks(), 0);
}

// A sync rewrites the task file while the program runs; reading it again keeps what this run
// did (a shutdown task ran once) and ignores what an earlier run left in the file.
TEST_F(TaskFixture, ReloadAfterASyncKeepsThisRunsShutdownMarks)
{
    AddTask(QStringLiteral("s1"), 11);
    EXPECT_EQ(mgr->RunShutdownTasks(), 1);
    mgr->ReloadTasks();
    EXPECT_EQ(mgr->RunShutdownTasks(), 0);
    // The next run: the file still holds the last run's mark.
    mgr->LoadTasks();
    mgr->ReloadTasks();
    EXPECT_EQ(mgr->RunShutdownTasks(), 1);
}

TEST_F(TaskFixture, DeleteAfterRunLeavesNoTraceAndNothingInTheBin)
{
    clock.Set("2024-05-10 09:59:00");
    TaskItem *t = AddTask(QStringLiteral("gone"), 6, QStringLiteral("2024-05-10"), QStringLiteral("10:00"));
    t->P(TP::DeleteAfterRun) = QStringLiteral("1");
    const QString id = t->ID;
    AddTask(QStringLiteral("stays"), 2, QStringLiteral("1"), QStringLiteral("10:00"));
    RunFor(90);
    EXPECT_EQ(rx.got.size(), 2);
    EXPECT_EQ(mgr->FindTask(id), nullptr);
    auto live = mgr->SectionTasks(QStringLiteral("Using"));
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.at(0).second.section(QLatin1Char(';'), 0, 0), QStringLiteral("stays"));
    EXPECT_TRUE(mgr->SectionTasks(QStringLiteral("Deled")).isEmpty());
}

TEST_F(TaskFixture, StopAndStartDoNotRecompute)
{
    clock.Set("2024-05-10 09:00:00");
    TaskItem *daily = AddTask(QStringLiteral("d"), 2, QStringLiteral("1"), QStringLiteral("10:00"));
    TaskItem *cd = AddTask(QStringLiteral("cd"), 7, QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"));
    mgr->StopTask(daily->ID);
    mgr->StopTask(cd->ID);
    EXPECT_EQ(daily->StateText, TaskWords::Stopped);
    clock.Set("2024-05-10 09:30:00");
    RunFor(2);
    EXPECT_TRUE(rx.got.isEmpty());
    clock.Set("2024-05-10 09:30:00");
    mgr->StartTask(daily->ID);
    mgr->StartTask(cd->ID);
    EXPECT_EQ(daily->P(TP::NextRun), QStringLiteral("2024-05-10 10:00"));
    EXPECT_EQ(daily->StateText, TaskWords::Started);
    EXPECT_EQ(cd->P(TP::NextRun), QStringLiteral("2024-05-10 09:35:00")); // count-down starts over

    // Stopped past its time: started again it keeps that time; the next overdue check
    // runs it late once and moves on.
    mgr->StopTask(daily->ID);
    mgr->StopTask(cd->ID);
    clock.Set("2024-05-10 11:00:00");
    mgr->StartTask(daily->ID);
    EXPECT_EQ(daily->P(TP::NextRun), QStringLiteral("2024-05-10 10:00"));
    RunFor(2);
    EXPECT_EQ(daily->P(TP::NextRun), QStringLiteral("2024-05-11 10:00"));
    ASSERT_EQ(rx.got.size(), 1);
    EXPECT_TRUE(rx.got.at(0).overdue);
}

TEST_F(TaskFixture, ClockJumpsNeverRunAnOccurrenceTwice)
{
    clock.Set("2024-05-10 09:59:30");
    TaskItem *t = AddTask(QStringLiteral("q"), 0, QStringLiteral("15"), {}, {}, QStringLiteral("2024-05-10 09:45"));
    t->P(TP::NextRun) = QStringLiteral("2024-05-10 10:00");
    t->SyncDisplay();
    RunFor(60);
    ASSERT_EQ(rx.got.size(), 1);
    // Back one hour: 09:00:30 again, nothing repeats until the next grid point.
    clock.now = clock.now.addSecs(-3600);
    mgr->OnClockJump(-3600 * 1000);
    RunFor(3600);
    EXPECT_EQ(rx.got.size(), 1);
    RunFor(15 * 60);
    EXPECT_EQ(rx.got.size(), 2); // 10:15

    // Forward past several occurrences: one late run at most.
    clock.now = clock.now.addSecs(5 * 3600);
    mgr->OnClockJump(5 * 3600 * 1000LL);
    RunFor(120);
    EXPECT_EQ(rx.got.size(), 3);
    EXPECT_TRUE(rx.got.last().overdue);
}

TEST_F(TaskFixture, DaylightSavingChangesRunADailyTaskOnce)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    struct BerlinClock : ITaskClock
    {
        qint64 utc = 0;
        QTimeZone zone;
        QDateTime Now() const override { return QDateTime::fromSecsSinceEpoch(utc, zone); }
    } bclock;
    bclock.zone = berlin;
    mgr->SetClock(&bclock);
    struct Case
    {
        const char *what;
        const char *startUtc; // the day before, at noon local
        const char *time;
        bool overdue;
    } cases[] = {
        {"spring, time in the skipped hour", "2024-03-30 11:00", "02:30", true},
        {"spring, ordinary time", "2024-03-30 11:00", "04:00", false},
        {"autumn, time in the repeated hour", "2024-10-26 10:00", "02:30", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rx.got.clear();
        mgr->TaskList.clear();
        mgr->LastMinute.clear();
        QDateTime s = QDateTime::fromString(QString::fromLatin1(c.startUtc), QStringLiteral("yyyy-MM-dd HH:mm"));
        s.setTimeZone(QTimeZone::utc());
        bclock.utc = s.toSecsSinceEpoch();
        clock.now = bclock.Now(); // AddTask's window start
        AddTask(QStringLiteral("daily"), 2, QStringLiteral("1"), QString::fromLatin1(c.time));
        // A whole day, every second.
        for (int i = 0; i < 24 * 3600; ++i, ++bclock.utc)
            mgr->Tick();
        ASSERT_EQ(rx.got.size(), 1);
        EXPECT_EQ(rx.got.at(0).overdue, c.overdue);
    }
}
