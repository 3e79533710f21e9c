// The system hot-key page: nine actions with their keys and check boxes; the keys are
// held while the page exists.
#pragma once

#include "plugins/api/UIntfImpBase.h"
#include "plugins/brendix/UBrendixSystem.h"

class QPushButton;
class THotKeyMgr;
class TmyListView;

class TfrmMain : public TPlugWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    THotKeyMgr *Manager() const { return m_mgr; }
    TBrendixRunner &Runner() { return m_runner; }
    void btnModHKClick();

    TmyListView *lvHK;
    QPushButton *btnModHK;

private:
    void FillList();
    void ReRegister();

    THotKeyMgr *m_mgr;
    TBrendixSystem m_system;
    TBrendixRunner m_runner;
    bool m_filling = false;
};
