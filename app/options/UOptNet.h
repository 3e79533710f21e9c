// Options page "网络": the proxy (its password in the keyring) and the default weather.
#pragma once

#include "ui/UOptPage.h"

class TOptNet : public TOptPage
{
    Q_OBJECT
public:
    explicit TOptNet(QWidget *parent = nullptr);
    bool Check(QString &error) override;
    void Load() override;
    bool Save() override;

private:
    class QLineEdit *m_pass = nullptr;
};
