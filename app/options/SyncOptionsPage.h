// Options page "同步": the CalDAV server the todo list, the day memos and the reminders sync
// with, the login (the password in the keyring) and how often the running program syncs.
#pragma once

#include "ui/SettingsPage.h"

#include <QList>
#include <QStringList>

class SyncOptionsPage : public SettingsPage
{
    Q_OBJECT
public:
    explicit SyncOptionsPage(QWidget *parent = nullptr);
    bool Check(QString &error) override;
    void Load() override;
    bool Save() override;

private:
    void ReadCalendars();
    // The box's choices: our own calendar, then the listed ones that hold its component.
    void FillCalendarBox(class QComboBox *box, const QString &current);

    class KeyringPasswordField *m_pass = nullptr;
    QList<class QComboBox *> m_calendars;
    class QLabel *m_calendarNote = nullptr;
    class QProcess *m_reading = nullptr;
    QList<QStringList> m_listed; // path, components, shown name
};
