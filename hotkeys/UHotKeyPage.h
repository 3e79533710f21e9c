// The hot-key page: the switch, the list of actions with their keys and the edit
// button, over a manager of its own (the live keys change only when its host applies
// them). Embedded by the options dialog; usable on its own.
#pragma once

#include "hotkeys/HotKeyMgr.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class TmyListView;

class THotKeyPage : public QWidget
{
    Q_OBJECT
public:
    // `live` is the manager holding the keys now: it answers availability and tells
    // which rows it could not take.
    THotKeyPage(const QList<THotKeyAction> &actions, THotKeyMgr *live, QWidget *parent = nullptr);

    bool HotKeysEnabled() const;
    void SetHotKeysEnabled(bool on);
    // Stores every row (the host then reloads the live keys).
    void Save();
    THotKeyMgr *Manager() const { return m_mgr; }
    // Opens the key editor for the selected row.
    void EditSelected();

    QCheckBox *chkEnableHK;
    TmyListView *lvHK;
    QPushButton *btnModHK;

private:
    void FillList();
    void ShowRow(int row);

    THotKeyMgr *m_mgr;
    QPointer<THotKeyMgr> m_live;
    bool m_filling = false;
};
