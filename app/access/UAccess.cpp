#include "app/access/UAccess.h"

#include "app/main/Main.h"
#include "app/access/UFrmPWDInput.h"
#include "core/UPasswordHash.h"
#include "platform/UAccessStore.h"
#include "core/UCommon.h"

QString AccessSwitchName(TAccessKind kind)
{
    switch (kind) {
    case pkInterface: return "PUI";
    case pkStart: return "PStart";
    case pkExit: return "PExit";
    }
    return {};
}

// The switches use the program's own boolean text; anything else is off.
static bool switchOn(const QString &value)
{
    bool on = false;
    TryStrToBool(value, on);
    return on;
}

bool CheckAccessPassword(TAccessKind kind)
{
    if (ReadAccessPassword().isEmpty())
        return true;
    if (kind == pkInterface && FrmMain && FrmMain->isVisible())
        return true;
    if (!switchOn(ReadAccessSwitch(AccessSwitchName(kind), "0")))
        return true;
    if (TFrmPWDInput *open = TFrmPWDInput::Current()) {
        open->show();
        open->raise();
        open->activateWindow();
        return false;
    }
    TFrmPWDInput dlg(kind == pkInterface ? nullptr : FrmMain);
    if (kind == pkStart)
        dlg.setWindowTitle("Velmora启动密码");
    else if (kind == pkExit)
        dlg.setWindowTitle("Velmora退出密码");
    return dlg.exec() == QDialog::Accepted;
}
