// The pages of "控制程序": run a program, end a process, start or stop a service (the
// screen saver has nothing to set).
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

class TPageProgram : public TTaskEditPage
{
public:
    explicit TPageProgram(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    QWidget *Check(QString *message) override;

private:
    QLineEdit *edtExePath = nullptr, *edtParam = nullptr;
    QCheckBox *chkCheckProcess = nullptr;
};

class TPageProcess : public TTaskEditPage
{
public:
    explicit TPageProcess(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    QWidget *Check(QString *message) override;
    // The running processes are listed the first time the page is shown.
    void Activate() override;

private:
    void FillProcesses();

    QLineEdit *edtProcName = nullptr;
    QRadioButton *rbByProcName = nullptr, *rbByPID = nullptr;
    QTreeWidget *lvProcess = nullptr;
};

class TPageService : public TTaskEditPage
{
public:
    explicit TPageService(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    QWidget *Check(QString *message) override;

private:
    QLineEdit *edtSvcName = nullptr;
};
