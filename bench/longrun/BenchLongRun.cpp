// An hour of the program in seconds: the main window with 1,000 tasks and the tray clock
// on, driven through 3,600 ticks of a clock that moves one second a tick. Prints the
// resident memory after the first tick and after the last (target: within 1 MB), the first
// opening of each page (target: under 50 ms) and a month flip of the calendar page painted,
// beside the same flip of Qt's own calendar widget (target: within a 16 ms frame).
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/calendar/CalendarPage.h"
#include "app/main/MainWindow.h"
#include "bench/support/BenchTaskFile.h"
#include "calendar/CalendarStore.h"
#include "core/Globals.h"
#include "core/ConfigStore.h"
#include "core/Common.h"
#include "platform/ProcessHelpers.h"
#include "tasks/TaskStore.h"

namespace {

struct StepClock : ITaskClock
{
    QDateTime now;
    QDateTime Now() const override { return now; }
};

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Median and worst of `runs` repetitions of `step`, in milliseconds.
std::pair<double, double> TimeSteps(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    InitPaths(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));
    {
        QFile cfg(ConfigPath);
        cfg.open(QIODevice::WriteOnly);
        cfg.write("[General]\r\nTrayHintOnStart=0\r\nAutoRun=0\r\nChkUpdate=0\r\nConfExit=0\r\nAutoClrMem=0\r\n"
                  "[Weather]\r\nisClosed=-1\r\n[TrayClock]\r\nExtTrayClk=-1\r\n");
    }
    WriteBenchTaskFile(TaskPath, 1000, QStringLiteral("2030-05-11"));
    CfgMgr = new ConfigStore();
    TaskMgr = new TaskStore();
    DateMgr = new CalendarStore();
    StepClock clock;
    clock.now = QDateTime(QDate(2030, 5, 10), QTime(9, 0, 0));
    TaskMgr->SetClock(&clock);

    auto *frm = new MainWindow(false);
    frm->show();
    // Let the deferred start-up steps run before the first tick.
    for (int i = 0; i < 50; ++i)
        app.processEvents();
    // The first opening of each page, built on demand, painted.
    static const char *const names[] = {"今日", "任务", "待办", "日历", "桌面"};
    for (int page : {1, 2, 3, 4, 0}) {
        QElapsedTimer t;
        t.start();
        frm->ShowMainPage(DeskWidgetHost::MainPage(page));
        frm->repaint();
        app.processEvents();
        std::printf("first opening of page %s: %.1f ms (target under 50 ms)\n", names[page], t.nsecsElapsed() / 1e6);
    }
    // A month flip painted: the calendar page's, and Qt's own calendar widget's as the peer.
    frm->ShowMainPage(DeskWidgetHost::pgCal);
    app.processEvents();
    if (auto *cal = frm->findChild<CalendarPage *>()) {
        const auto [median, worst] = TimeSteps(24, [&] {
            cal->btnNextMonthClick();
            cal->repaint();
        });
        QCalendarWidget peer;
        peer.resize(cal->size());
        peer.show();
        app.processEvents();
        const auto [peerMedian, peerWorst] = TimeSteps(24, [&] {
            peer.showNextMonth();
            peer.repaint();
        });
        std::printf("month flip painted: median %.1f ms, worst %.1f ms (target within 16 ms); "
                    "QCalendarWidget: median %.1f ms, worst %.1f ms\n",
                    median, worst, peerMedian, peerWorst);
    }
    frm->TickOnce(clock.now);
    TrimWorkingSet();
    const long first = RssKb();
    const int ticks =
        qEnvironmentVariableIntValue("LONGRUN_TICKS") > 0 ? qEnvironmentVariableIntValue("LONGRUN_TICKS") : 3600;
    for (int i = 1; i < ticks; ++i) {
        clock.now = clock.now.addSecs(1);
        frm->TickOnce(clock.now);
    }
    TrimWorkingSet();
    const long last = RssKb();
    std::printf("tasks %d, tray clock %s, ticks %d\n", int(TaskMgr->TaskList.size()), frm->TrayClock() ? "on" : "off",
                ticks);
    std::printf("RSS after the first tick %.1f MB, after %d ticks %.1f MB, growth %+.2f MB (target within 1 MB)\n",
                first / 1024.0, ticks, last / 1024.0, (last - first) / 1024.0);
    std::fflush(stdout);
    std::_Exit(0);
}
