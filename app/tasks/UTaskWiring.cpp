#include "app/tasks/UTaskWiring.h"

#include <QMessageBox>

#include "core/Globals.h"
#include "app/main/Main.h"
#include "tasks/SecretStore.h"
#include "ui/UCommonUI.h"
#include "core/UCfgMgr.h"
#include "platform/USystem.h"
#include "app/tasks/UTaskActionHost.h"
#include "app/tasks/UTaskListFiles.h"
#include "tasks/UTaskMgr.h"
#include "platform/UTaskPlatform.h"

namespace {

class TX11Idle : public ITaskIdle
{
public:
    qint64 IdleMilliseconds() const override
    {
        // Without a display there is no idle time to speak of.
        return qEnvironmentVariableIsEmpty("DISPLAY") ? -1 : qint64(::IdleMilliseconds());
    }
};

class TX11Input : public ITaskInput
{
public:
    bool SendSyntheticKeyPress() override { return ::SendSyntheticKeyPress(); }
};

// Error boxes never block the tick: they show and the program goes on.
class TBoxErrorSink : public ITaskErrorSink
{
public:
    void ShowError(const QString &text) override { ShowBoxLater(QMessageBox::Critical, QString(), text, FrmMain); }
};

TX11Idle s_idle;
TX11Input s_input;
TBoxErrorSink s_errors;

} // namespace

void InstallTaskServices(TTaskMgr *mgr, bool bootStart)
{
    static TKeychainSecretStore secrets;
    mgr->SetIdle(&s_idle);
    mgr->SetInput(&s_input);
    mgr->SetErrorSink(&s_errors);
    mgr->SetSecretStore(&secrets);
    mgr->StartedByBoot = bootStart;
    mgr->TimeHost = CfgMgr->ReadString(Cfg::GeneralTimeHost);
    InstallActionReceivers(TaskMgr);
}

void ConnectTaskManager(TFrmMain *main, TTaskMgr *mgr)
{
    mgr->BootTickMs = BootTick;
    QObject::connect(main, &TFrmMain::taskTick, main, [mgr] { mgr->Tick(); });
    QObject::connect(main, &TFrmMain::runShutdownTasks, main, [mgr] {
        const int ran = mgr->RunShutdownTasks();
        if (ran > 0)
            WriteLog(QString("关机时运行了 %1 个任务").arg(ran));
    });
    QObject::connect(main, &TFrmMain::recomputeSchedules, main, [mgr] { mgr->ResumeCheck(); });
    QObject::connect(main, &TFrmMain::clockJumped, main, [mgr](qint64 delta) { mgr->OnClockJump(delta); });

    QObject::connect(mgr, &TTaskMgr::tasksChanged, main, &TFrmMain::ShowTaskInfo);
    main->ShowTaskInfo();
    InstallTaskListActions(main, mgr);
}
