// The pages of "网络" but the mail: the web address, the time server shown, the dial-up
// connection to dial and the one to hang up.
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QComboBox;
class QLineEdit;

class TPageWeb : public TTaskEditPage
{
public:
    explicit TPageWeb(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    // The bare "http://" it starts with counts as no address.
    QWidget *Check(QString *message) override;

private:
    QLineEdit *edtWebAddr = nullptr;
};

// Nothing to set: the server comes from the configuration when the task runs.
class TPageSyncTime : public TTaskEditPage
{
public:
    explicit TPageSyncTime(QWidget *parent);
    void Load(const TTaskItem &) override {}
    void Write(TTaskItem &) const override {}
};

class TPageDialUp : public TTaskEditPage
{
public:
    // `entries`: the phone-book entries to choose from.
    TPageDialUp(const QStringList &entries, QWidget *parent);
    // The password comes from the keyring, where the task manager keeps it.
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;

private:
    QComboBox *cbNetConn = nullptr;
    QLineEdit *edtNetUser = nullptr, *edtNetPass = nullptr;
};

class TPageHangUp : public TTaskEditPage
{
public:
    TPageHangUp(const QStringList &entries, QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;

private:
    QComboBox *cbNetConn2 = nullptr;
};
