#include "app/tasks/edit/UPagePower.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/tasks/edit/UEditFields.h"

using namespace EditUi;

TPagePower::TPagePower(QWidget *parent) : TTaskEditPage("tsShutdown", {acShutDown, acRestart, acLogOff}, parent)
{
    auto *f = new QVBoxLayout(this);
    chkForceOff = CheckBox(this, "chkForceOff", QStringLiteral("强制关机"));
    f->addWidget(chkForceOff);
    f->addStretch(1);
}

void TPagePower::Load(const TTaskItem &t) { chkForceOff->setChecked(TaskFlag(t.P(TP::ForceAction))); }

void TPagePower::Write(TTaskItem &r) const { PutFlag(r, TP::ForceAction, chkForceOff->isChecked()); }
