// The page of shutdown, restart and log-off ("控制计算机"); the group's other actions
// have nothing to set.
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QCheckBox;
class QLabel;

class TPagePower : public TTaskEditPage
{
public:
    explicit TPagePower(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    // Says so on the page when the power service cannot be reached.
    void Activate() override;

private:
    QCheckBox *chkForceOff = nullptr;
    QLabel *lblPowerWarn = nullptr;
};
