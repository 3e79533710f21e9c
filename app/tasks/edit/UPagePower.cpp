#include "app/tasks/edit/UPagePower.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/tasks/edit/UEditFields.h"
#include "platform/ULogind.h"

using namespace EditUi;

TPagePower::TPagePower(QWidget *parent) : TTaskEditPage("tsShutdown", {acShutDown, acRestart, acLogOff}, parent)
{
    auto *f = new QVBoxLayout(this);
    chkForceOff = CheckBox(this, "chkForceOff", QStringLiteral("强制关机"));
    f->addWidget(chkForceOff);
    lblPowerWarn = new QLabel(QStringLiteral("无法连接系统的电源服务，此任务到时将无法执行。"), this);
    lblPowerWarn->setObjectName("lblPowerWarn");
    lblPowerWarn->setStyleSheet(QStringLiteral("color:#a03030;"));
    lblPowerWarn->setWordWrap(true);
    lblPowerWarn->hide();
    f->addWidget(lblPowerWarn);
    f->addStretch(1);
}

void TPagePower::Activate() { lblPowerWarn->setVisible(!PowerServiceReachable()); }

void TPagePower::Load(const TTaskItem &t) { chkForceOff->setChecked(TaskFlag(t.P(TP::ForceAction))); }

void TPagePower::Write(TTaskItem &r) const { PutFlag(r, TP::ForceAction, chkForceOff->isChecked()); }
