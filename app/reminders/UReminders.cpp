#include "app/reminders/UReminders.h"

#include "core/Globals.h"
#include "app/main/Main.h"
#include "ui/SoundPlay.h"
#include "app/reminders/UAlertShow.h"
#include "core/UCfgMgr.h"
#include "tasks/UChime.h"
#include "app/tasks/UQuickAlert.h"
#include "app/tasks/UTaskActionHost.h"
#include "app/reminders/URmdShow.h"
#include "tasks/UTaskMgr.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

class TReminderWindows : public ITaskReminderWindow
{
public:
    void ShowReminder(std::unique_ptr<TTaskItem> copy, bool transparent, const QString &dueText, bool overdue) override
    {
        ShowReminderWindow(std::move(copy), transparent, dueText, overdue);
    }
};

// Voice words through the system's sound effects, bells and files through the one stream;
// each returns once its sound is over while the message loop keeps running.
class TChimeSounds : public IChimeSounds
{
public:
    void PlayVoice(const QString &file) override
    {
        if (!QFileInfo(file).isFile())
            return;
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(file));
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        bool started = false;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!started && effect.status() == QSoundEffect::Ready) {
                effect.play();
                started = true;
            }
            // A word is short; a stuck output must not hold the tick for long.
            if ((started && !effect.isPlaying()) || effect.status() == QSoundEffect::Error || AppClosing ||
                clock.elapsed() > 5000)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    }
    void PlayFile(const QString &file, int times) override
    {
        TSoundPlay player;
        player.PlayAndWait(file, qMax(1, times));
    }
    void Beep(int frequency, int durationMs) override { SpeakerBeepWait(frequency, durationMs); }
};

// The master volume through the volume library, loaded for each call.
class TSonquilVolume : public IChimeVolume
{
public:
    bool GetVol(int &volume) override
    {
        QLibrary lib;
        if (!Load(lib))
            return false;
        using Fn = unsigned (*)(int);
        auto fn = reinterpret_cast<Fn>(lib.resolve("GetVol"));
        if (!fn)
            return false;
        volume = int(fn(0) & 0xFFFF);
        return true;
    }
    void SetVol(int volume) override
    {
        QLibrary lib;
        if (!Load(lib))
            return;
        using Fn = void (*)(int, int);
        if (auto fn = reinterpret_cast<Fn>(lib.resolve("SetVol")))
            fn(0, qMax(0, volume));
    }

private:
    static bool Load(QLibrary &lib)
    {
        lib.setFileName(ResPath + QStringLiteral("libSonquil.so"));
        if (lib.load())
            return true;
        WriteLog(QStringLiteral("加载DLL失败 ") + lib.errorString());
        QMessageBox::warning(nullptr, QStringLiteral("加载DLL失败"),
                             QStringLiteral("没有找到附带DLL文件，请确认程序是否完整！"));
        return false;
    }
};

TReminderWindows g_windows;
TChimeSounds g_sounds;
TSonquilVolume g_volume;
std::unique_ptr<TChime> g_chime;

} // namespace

TChime *Chime() { return g_chime.get(); }

void ShowReminderWindow(std::unique_ptr<TTaskItem> copy, bool transparent, const QString &dueText, bool overdue)
{
    if (!copy)
        return;
    QWidget *w = transparent ? static_cast<QWidget *>(new TFrmAlertShow(std::move(copy), overdue, dueText))
                             : static_cast<QWidget *>(new TFrmRmdShow(std::move(copy), overdue, dueText));
    w->show();
}

void InstallReminders(TFrmMain *main, TTaskMgr *mgr)
{
    QPointer<TFrmMain> mainWindow(main);
    TReminderCycle::Muted = [mainWindow] {
        QAction *mute = mainWindow ? mainWindow->Action(QStringLiteral("actMute")) : nullptr;
        return mute ? mute->isChecked() : CfgMgr && CfgMgr->ReadBool(Cfg::GeneralMuteMode);
    };
    TReminderCycle::SaveCopy = [mgr](TTaskItem &copy) {
        // A task deleted while its reminder was up must not come back through the copy.
        if (mgr && mgr->FindTask(copy.ID))
            mgr->SaveTask(&copy);
    };
    if (mgr)
        mgr->SetReminderWindow(&g_windows);

    g_chime = std::make_unique<TChime>(CfgMgr, &g_sounds, &g_volume, ResPath);
    if (!main)
        return;
    QObject::connect(main, &TFrmMain::chimeCheck, main, [] {
        if (g_chime)
            g_chime->ChimeCheck();
    });
    auto hook = [main](const char *name, std::function<void()> run) {
        if (QAction *a = main->Action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, main, run);
        }
    };
    auto chimeNow = [] {
        if (g_chime)
            g_chime->ChimeNow(false);
    };
    hook("actReport", chimeNow);
    // The "报时" task action.
    QObject::connect(&ActionHost(), &TTaskActionHost::chimeRequested, main, chimeNow);
    const std::pair<const char *, int> quick[] = {
        {"act1Min", 1}, {"act5Min", 5}, {"act10Min", 10}, {"act30Min", 30}, {"actQADef", 0}};
    for (const auto &[name, minutes] : quick) {
        const int n = minutes;
        hook(name, [mgr, main, n] { QuickAlert(mgr, n, main); });
    }
}
