// A password box of an options page whose text lives in the keyring, never in Config.ini.
// The keyring is asked only when the user types a new password; an emptied box removes it.
#pragma once

#include <QLineEdit>

class KeyringPasswordField : public QLineEdit
{
    Q_OBJECT
public:
    // `what` names the password in the message of a failed save.
    KeyringPasswordField(const char *owner, const char *key, const QString &what, const char *name, QWidget *parent);

    // Shown empty, with the hint that leaving it so keeps the stored password.
    void Load();
    // Stores a typed password; true when one was typed. A failure leaves its reason in `error`.
    bool Save(QString &error);

private:
    QString m_owner, m_key, m_what;
};
