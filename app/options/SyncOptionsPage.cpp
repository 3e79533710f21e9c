#include "app/options/SyncOptionsPage.h"

#include "core/Common.h"
#include "core/ConfigStore.h"
#include "tasks/SecretStore.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>

namespace {
const QString SecretOwner = QString::fromLatin1(SyncSecretOwner);
const QString SecretKey = QString::fromLatin1(SyncSecretKey);
} // namespace

SyncOptionsPage::SyncOptionsPage(QWidget *parent) : SettingsPage(QStringLiteral("同步"), parent)
{
    QGroupBox *server = Group(QStringLiteral("CalDAV 服务器"));
    auto *sl = static_cast<QBoxLayout *>(server->layout());
    sl->addWidget(new QLabel(QStringLiteral("待办事项、备注和提醒与此服务器同步，留空则不同步。"), server));
    auto *grid = new QGridLayout;
    sl->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("服务器："), server), 0, 0);
    QLineEdit *url = TextBox(Cfg::SyncUrl, "edtSyncUrl", server);
    url->setPlaceholderText(QStringLiteral("https://…"));
    grid->addWidget(url, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户名："), server), 1, 0);
    grid->addWidget(TextBox(Cfg::SyncUser, "edtSyncUser", server), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码："), server), 2, 0);
    m_pass = new QLineEdit(server);
    m_pass->setObjectName(QStringLiteral("edtSyncPass"));
    m_pass->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_pass, 2, 1);
    sl->addWidget(new QLabel(QStringLiteral("(不需要登录的服务器，用户名和密码留空)"), server));

    QGroupBox *when = Group(QStringLiteral("自动同步"));
    auto *wl = static_cast<QBoxLayout *>(when->layout());
    wl->addWidget(new QLabel(QStringLiteral("程序启动时和本地修改后自动同步。"), when));
    QBoxLayout *row = Row(when);
    row->addWidget(new QLabel(QStringLiteral("每隔"), when));
    QSpinBox *every = IntBox(Cfg::SyncEvery, 0, 1440, "edtSyncEvery", when);
    every->setSuffix(QStringLiteral(" 分"));
    every->setSpecialValueText(QStringLiteral("不定时"));
    row->addWidget(every);
    row->addWidget(new QLabel(QStringLiteral("同步一次"), when));
    row->addStretch();
    Body()->addStretch();
}

void SyncOptionsPage::Load()
{
    SettingsPage::Load();
    // The keyring is asked only when the user types a new password.
    m_pass->clear();
    m_pass->setPlaceholderText(QStringLiteral("不修改请留空"));
    m_pass->setModified(false);
}

bool SyncOptionsPage::Check(QString &error)
{
    const QString text = findChild<QLineEdit *>(QStringLiteral("edtSyncUrl"))->text().trimmed();
    if (text.isEmpty())
        return true;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        error = QStringLiteral("同步服务器地址须以 https:// 或 http:// 开头");
        return false;
    }
    // A login sent over plain http can be read on the way.
    const bool login = !findChild<QLineEdit *>(QStringLiteral("edtSyncUser"))->text().trimmed().isEmpty();
    if (login && !LoginSafeOver(url)) {
        error = QStringLiteral("需要登录的同步服务器须用 https:// 地址");
        return false;
    }
    return true;
}

bool SyncOptionsPage::Save()
{
    bool changed = SettingsPage::Save();
    if (m_pass->isModified()) {
        KeychainSecretStore keyring;
        QString error;
        const bool ok = m_pass->text().isEmpty() ? keyring.Remove(SecretOwner, SecretKey, &error)
                                                 : keyring.Write(SecretOwner, SecretKey, m_pass->text(), &error);
        if (ok)
            m_pass->setModified(false);
        else
            SaveError = QStringLiteral("同步服务器密码无法存入密钥环：") + error;
        changed = true;
    }
    return changed;
}
