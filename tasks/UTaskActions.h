// The executor of every task action that is not a reminder: it writes the action's log
// line, then acts through the system libraries or the host. The host carries what needs
// the desktop, the system bus or a window; the program provides the real one.
#pragma once

#include "tasks/TaskInterfaces.h"
#include "tasks/TaskItem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

// What a screen-rest window is created with.
struct TScreenRestSettings
{
    int Seconds = 10;
    int Transparency = 0; // percent
    bool BlockInput = false;
    bool PlaySound = false;
    QString SoundFile;
    bool RunProgram = false;
    QString ProgramPath;
    QString ProgramParams;
    bool SkipIfRunning = false;
};

class ITaskActionHost
{
public:
    virtual ~ITaskActionHost() = default;

    // Processes.
    virtual bool ProcessExists(const QString &exeName) = 0;
    virtual bool KillProcessByName(const QString &name) = 0;
    virtual bool KillProcessById(qint64 pid) = 0;
    // Starts `path` in `folder`: a program with `params` split like a command line (never
    // through a shell), a document or folder with the desktop's opener. False, with the
    // reason in `error`, when it could not be started.
    virtual bool StartProgram(const QString &path, const QString &params, const QString &folder, QString &error) = 0;

    // Desktop.
    virtual void MinimiseMainWindow() = 0;
    virtual void OpenUrl(const QString &address) = 0;
    virtual void LockWorkStation() = 0;
    virtual void MonitorOff() = 0;
    virtual void StartScreenSaver() = 0;
    virtual void ChimeNow() = 0;
    virtual void ShowScreenRest(const TScreenRestSettings &settings) = 0;
    virtual bool SaveScreenshotJpeg(const QString &file, int quality) = 0;
    virtual bool JpegToBmp(const QString &source, const QString &target) = 0;
    // style 0 tiled, 1 centred, 2 stretched.
    virtual bool SetWallpaper(const QString &file, int style) = 0;

    // Network.
    // Starts connecting `entry` and returns at once; the platform's result code.
    virtual int DialUp(const QString &entry, const QString &user, const QString &password) = 0;
    // Hangs up every active dial-up connection; 1 after a successful hang-up, -1 when
    // listing or hanging up failed or there was nothing to hang up.
    virtual int HangUpAll() = 0;
    // Sets the system clock to the instant; called on the time-sync thread.
    virtual bool SetSystemClock(const QDateTime &at) = 0;

    // The error box (empty title, error icon) and a box with a title.
    virtual void ShowError(const QString &text) = 0;
    virtual void ShowMessage(const QString &text, const QString &title) = 0;
};

class TTaskActions : public ITaskActionExecutor
{
public:
    explicit TTaskActions(ITaskActionHost *host);
    void ExecuteAction(const QString &actionCode, std::unique_ptr<TTaskItem> copy) override;

    // Advances for each wallpaper change from a folder, shared by all wallpaper tasks.
    int WallpaperIndex = 0;
    // How long the time-sync action waits for the clock to be set.
    int SyncWaitMs = 3000;
    // Where the work picture lives; "<config folder>/TessalyWP" by default.
    QString WallpaperFolder;
    // The recently-used list and the temporary folder the cleaning actions empty.
    QString RecentFile;
    QString TempDir;
    // Paths the temporary-files clean never touches (the program's own lock and sockets).
    QStringList TempKeep;

private:
    void run(int code, TTaskItem &t);
    void runProgram(TTaskItem &t);
    void screenshot(TTaskItem &t);
    void wallpaper(TTaskItem &t);
    void syncTime();
    bool makeWorkPicture(const QString &picture, const QString &workPicture);

    ITaskActionHost *m_host;
};
