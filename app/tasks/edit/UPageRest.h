// The screen rest's page: its length and transparency, and what it does meanwhile.
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TPageRest : public TTaskEditPage
{
public:
    explicit TPageRest(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;

private:
    QSpinBox *edtBlock = nullptr, *edtAlpha = nullptr;
    QCheckBox *chkBlock = nullptr, *chkPlaySnd = nullptr, *chkExecProg = nullptr, *chkProgExists = nullptr;
    QLineEdit *cbSndPath = nullptr, *edtProgPath = nullptr, *edtProgParam = nullptr;
};
