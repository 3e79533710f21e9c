// The editor's general options, the same for every action: confirmation first, missed
// runs, the desk day schedule, deleting itself after the run, and the category.
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QCheckBox;
class QSpinBox;
class TFrameCat;

class TPageOptions : public TEditPage<TTaskItem>
{
public:
    explicit TPageOptions(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    // A reminder has no confirmation; any other action starts with it ticked.
    void SetAction(int code);

private:
    QCheckBox *chkRunMiss = nullptr, *chkShowInDD = nullptr, *chkDelSelf = nullptr, *chkExecHint = nullptr;
    QSpinBox *edtCnt = nullptr;
    TFrameCat *FrameCat1 = nullptr;
};
