// Options page "网络": the proxy (its password in the keyring) and the default weather.
#pragma once

#include "ui/SettingsPage.h"

class NetworkOptionsPage : public SettingsPage
{
    Q_OBJECT
public:
    explicit NetworkOptionsPage(QWidget *parent = nullptr);
    bool Check(QString &error) override;
    void Load() override;
    bool Save() override;

private:
    class KeyringPasswordField *m_pass = nullptr;
};
