// Task secrets (mail and dial-up passwords) live in the user's keyring, keyed by task ID;
// they are never written to the task file or an exchange file.
#pragma once

#include <QString>

// The proxy password of the network settings is kept in the keyring under these names
// (owner, key) too, never in Config.ini.
inline constexpr const char *ProxySecretOwner = "Net";
inline constexpr const char *ProxySecretKey = "ProxyPassword";
// The CalDAV server's password ([Sync] User's) likewise.
inline constexpr const char *SyncSecretOwner = "Sync";
inline constexpr const char *SyncSecretKey = "Password";

class ITaskSecretStore
{
public:
    virtual ~ITaskSecretStore() = default;
    // `key` is "MailPassword" or "DialPassword". False with a reason on failure.
    virtual bool Write(const QString &taskId, const QString &key, const QString &value, QString *error = nullptr) = 0;
    // Empty when there is none; `found` (when given) tells the two apart.
    virtual QString Read(const QString &taskId, const QString &key, bool *found = nullptr,
                         QString *error = nullptr) = 0;
    virtual bool Remove(const QString &taskId, const QString &key, QString *error = nullptr) = 0;
};

// The Secret Service keyring through QtKeychain (service "Horalune"). Each call waits
// for its job, letting events run.
class KeychainSecretStore : public ITaskSecretStore
{
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Horalune"));
    bool Write(const QString &taskId, const QString &key, const QString &value, QString *error = nullptr) override;
    QString Read(const QString &taskId, const QString &key, bool *found = nullptr, QString *error = nullptr) override;
    bool Remove(const QString &taskId, const QString &key, QString *error = nullptr) override;

private:
    QString m_service;
};
