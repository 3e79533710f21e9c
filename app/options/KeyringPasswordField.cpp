#include "app/options/KeyringPasswordField.h"

#include "tasks/SecretStore.h"

KeyringPasswordField::KeyringPasswordField(const char *owner, const char *key, const QString &what, const char *name,
                                           QWidget *parent) :
    QLineEdit(parent), m_owner(QString::fromLatin1(owner)), m_key(QString::fromLatin1(key)), m_what(what)
{
    setObjectName(QLatin1String(name));
    setEchoMode(QLineEdit::Password);
}

void KeyringPasswordField::Load()
{
    clear();
    setPlaceholderText(QStringLiteral("不修改请留空"));
    setModified(false);
}

bool KeyringPasswordField::Save(QString &error)
{
    if (!isModified())
        return false;
    KeychainSecretStore keyring;
    QString reason;
    const bool ok = text().isEmpty() ? keyring.Remove(m_owner, m_key, &reason) : keyring.Write(m_owner, m_key, text(), &reason);
    if (ok)
        setModified(false);
    else
        error = m_what + QStringLiteral("无法存入密钥环：") + reason;
    return true;
}
