#include "app/tasks/UTaskActionHost.h"

#include <QMessageBox>

#include "core/Globals.h"
#include "app/main/Main.h"
#include "ui/UCommonUI.h"
#include "platform/UDesktopPicture.h"
#include "tasks/UExtLibs.h"
#include "app/reminders/UFrmBlack.h"
#include "app/reminders/UFrmShut.h"
#include "platform/UProcess.h"
#include "tasks/UTaskMgr.h"
#include "platform/USingleInstance.h"
#include "platform/UTaskSystem.h"

namespace {

// Boxes never block the tick: they show and the program goes on, above other windows.
void ShowBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    ShowBoxLater(icon, title, text, FrmMain, true);
}

class TConfirmReceiver : public ITaskConfirmWindow
{
public:
    explicit TConfirmReceiver(ITaskActionExecutor *actions) : m_actions(actions) {}
    void ShowConfirm(std::unique_ptr<TTaskItem> copy) override
    {
        auto *w = new TFrmShut(std::move(copy), m_actions);
        w->show();
        w->raise();
        w->activateWindow();
    }

private:
    ITaskActionExecutor *m_actions;
};

} // namespace

TTaskActionHost::TTaskActionHost(IScreenshot *screenshot, IWallpaper *wallpaper) :
    m_screenshot(screenshot ? screenshot : &DesktopScreenshot()),
    m_wallpaper(wallpaper ? wallpaper : &DesktopWallpaper())
{}

bool TTaskActionHost::ProcessExists(const QString &exeName) { return ::ProcessExists(exeName); }
bool TTaskActionHost::KillProcessByName(const QString &name) { return ::KillProcessByName(name); }
bool TTaskActionHost::KillProcessById(qint64 pid) { return ::KillProcessById(pid); }

bool TTaskActionHost::StartProgram(const QString &path, const QString &params, const QString &folder, QString &error)
{
    return ::StartProgram(path, params, folder, &error);
}

void TTaskActionHost::MinimiseMainWindow()
{
    // A window kept in the tray stays there; minimising it would bring it up.
    if (FrmMain && FrmMain->isVisible())
        FrmMain->showMinimized();
}

void TTaskActionHost::OpenUrl(const QString &address) { OpenWithDefaultHandler(address); }
void TTaskActionHost::LockWorkStation() { ::LockWorkStation(); }
void TTaskActionHost::MonitorOff() { MonitorPowerOff(); }
void TTaskActionHost::StartScreenSaver() { ::StartScreenSaver(); }

void TTaskActionHost::ChimeNow() { emit chimeRequested(); }

void TTaskActionHost::ShowScreenRest(const TScreenRestSettings &s)
{
    auto *w = new TFrmBlack;
    w->RestCount = s.Seconds;
    w->RestTransparency = s.Transparency;
    w->BlockKeys = s.BlockInput;
    w->PlaySound = s.PlaySound;
    w->SoundPath = s.SoundFile;
    w->RunProgram = s.RunProgram;
    w->RunPath = s.ProgramPath;
    w->RunParams = s.ProgramParams;
    w->RunSkipIfRunning = s.SkipIfRunning;
    w->show();
    w->raise();
    w->activateWindow();
}

bool TTaskActionHost::SaveScreenshotJpeg(const QString &file, int quality)
{
    return m_screenshot->SaveScreenshotJpeg(file, quality);
}

bool TTaskActionHost::JpegToBmp(const QString &source, const QString &target) { return ::JpegToBmp(source, target); }

bool TTaskActionHost::SetWallpaper(const QString &file, int style)
{
    return m_wallpaper->SetWallpaper(file, style, 0, 0);
}

int TTaskActionHost::DialUp(const QString &entry, const QString &, const QString &)
{
    // NetworkManager keeps the connection's own credentials.
    return ::DialUp(entry);
}

int TTaskActionHost::HangUpAll() { return ::HangUpAll(); }
bool TTaskActionHost::SetSystemClock(const QDateTime &at) { return ::SetSystemClock(at); }

void TTaskActionHost::ShowError(const QString &text) { ShowBox(QMessageBox::Critical, QString(), text); }

void TTaskActionHost::ShowMessage(const QString &text, const QString &title)
{
    ShowBox(QMessageBox::Critical, title, text);
}

TTaskActionHost &ActionHost()
{
    static TTaskActionHost host;
    return host;
}

void InstallActionReceivers(TTaskMgr *mgr)
{
    static TTaskActions actions(&ActionHost());
    actions.TempKeep = {RuntimeFolder()};
    static TConfirmReceiver confirm(&actions);
    ExtLibWarning = [](const QString &text, const QString &title) { ShowBox(QMessageBox::Warning, title, text); };
    mgr->SetActionExecutor(&actions);
    mgr->SetConfirmWindow(&confirm);
}
