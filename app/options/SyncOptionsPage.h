// Options page "同步": the CalDAV server the todo list, the day memos and the reminders sync
// with, the login (the password in the keyring) and how often the running program syncs.
#pragma once

#include "ui/SettingsPage.h"

class SyncOptionsPage : public SettingsPage
{
    Q_OBJECT
public:
    explicit SyncOptionsPage(QWidget *parent = nullptr);
    bool Check(QString &error) override;
    void Load() override;
    bool Save() override;

private:
    class QLineEdit *m_pass = nullptr;
};
