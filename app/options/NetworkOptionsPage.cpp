#include "app/options/NetworkOptionsPage.h"

#include "app/options/KeyringPasswordField.h"

#include "core/ConfigStore.h"
#include "core/WeatherExchange.h"
#include "tasks/SecretStore.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {
const QString SecretOwner = QString::fromLatin1(ProxySecretOwner);
const QString SecretKey = QString::fromLatin1(ProxySecretKey);
} // namespace

NetworkOptionsPage::NetworkOptionsPage(QWidget *parent) : SettingsPage(QStringLiteral("网络"), parent)
{
    QGroupBox *proxy = Group(QStringLiteral("代理服务器"));
    auto *pl = static_cast<QBoxLayout *>(proxy->layout());
    QCheckBox *use = BoolBox(Cfg::NetUsePxy, QStringLiteral("启用代理服务器"), "chkUsePxy", proxy);
    pl->addWidget(use);
    auto *grid = new QGridLayout;
    pl->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("地址："), proxy), 0, 0);
    grid->addWidget(TextBox(Cfg::NetPxyAddr, "edtPxyAddr", proxy), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("端口："), proxy), 0, 2);
    QLineEdit *port = TextBox(Cfg::NetPxyPort, "edtPxyPort", proxy);
    port->setMaximumWidth(70);
    grid->addWidget(port, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("用户名："), proxy), 1, 0);
    grid->addWidget(TextBox(Cfg::NetPxyUser, "edtPxyUser", proxy), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码："), proxy), 1, 2);
    m_pass = new KeyringPasswordField(ProxySecretOwner, ProxySecretKey, QStringLiteral("代理服务器密码"), "edtPxyPass", proxy);
    m_pass->setMaximumWidth(110);
    grid->addWidget(m_pass, 1, 3);
    pl->addWidget(new QLabel(QStringLiteral("(不需要认证的服务器此项留空)"), proxy));

    QGroupBox *weather = Group(QStringLiteral("天气预报(设置默认天气)"));
    auto *wl = new QGridLayout;
    static_cast<QBoxLayout *>(weather->layout())->addLayout(wl);
    wl->addWidget(new QLabel(QStringLiteral("天气服务器："), weather), 0, 0);
    QComboBox *server = IndexBox(Cfg::WeatherServer, WeatherServerNames(), "cbWeaServer", weather);
    wl->addWidget(server, 0, 1);
    auto *site = new QLabel(weather);
    site->setObjectName(QStringLiteral("lblWeaSite"));
    wl->addWidget(site, 0, 2);
    // The choices name the site their link opens; where the forecasts come from is said
    // here, so the choice that borrows another's service does not pass for a source.
    auto *data = new QLabel(weather);
    data->setObjectName(QStringLiteral("lblWeaData"));
    wl->addWidget(data, 1, 1, 1, 2);
    auto showSite = [site, data](int i) {
        const ConfigKey *sites[3] = {&Cfg::WeatherSite0, &Cfg::WeatherSite1, &Cfg::WeatherSite2};
        site->setText(CfgMgr->ReadString(*sites[qBound(0, i, 2)]));
        data->setText(WeatherSourceText(qBound(0, i, 2)));
    };
    connect(server, &QComboBox::currentIndexChanged, site, showSite);
    Bind([=] { showSite(server->currentIndex()); }, [] { return false; });
    wl->addWidget(new QLabel(QStringLiteral("城市："), weather), 2, 0);
    QLineEdit *city = TextBox(Cfg::WeatherCity, "edtCity", weather);
    wl->addWidget(city, 2, 1);
    wl->addWidget(new QLabel(QStringLiteral("刷新间隔："), weather), 3, 0);
    QSpinBox *every = IntBox(Cfg::WeatherFreshEvery, 1, 1440, "edtFreshEvery", weather);
    every->setSuffix(QStringLiteral(" 分"));
    wl->addWidget(every, 3, 1);
    QCheckBox *closed = BoolBox(Cfg::WeatherIsClosed, QStringLiteral("关闭天气预报功能"), "chkCloseWeaFunc", weather);
    wl->addWidget(closed, 4, 0, 1, 3);
    auto enable = [=](bool off) {
        city->setEnabled(!off);
        every->setEnabled(!off);
        server->setEnabled(!off);
    };
    connect(closed, &QCheckBox::toggled, this, enable);
    Bind([=] { enable(closed->isChecked()); }, [] { return false; });

    // Off until the user names a source: the shipped table works offline.
    QGroupBox *holidays = Group(QStringLiteral("法定节假日"));
    auto *hl = static_cast<QBoxLayout *>(holidays->layout());
    hl->addWidget(new QLabel(QStringLiteral("更新地址（{year} 代表年份，留空则只用程序自带的数据）："), holidays));
    QLineEdit *url = TextBox(Cfg::HolidayUrl, "edtHolidayUrl", holidays);
    url->setPlaceholderText(QStringLiteral("https://…/{year}.json"));
    hl->addWidget(url);
    Body()->addStretch();
}

void NetworkOptionsPage::Load()
{
    SettingsPage::Load();
    // A password stored in the clear by an older version moves into the keyring.
    const QString old = CfgMgr->ReadString(Cfg::NetPxyPass);
    if (!old.isEmpty() && KeychainSecretStore().Write(SecretOwner, SecretKey, old))
        CfgMgr->EraseKey(Cfg::NetPxyPass);
    m_pass->Load();
}

bool NetworkOptionsPage::Check(QString &error)
{
    const QString holidayUrl = findChild<QLineEdit *>(QStringLiteral("edtHolidayUrl"))->text().trimmed();
    if (!holidayUrl.isEmpty() &&
        (!holidayUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || !holidayUrl.contains(QLatin1String("{year}")))) {
        error = QStringLiteral("节假日更新地址须以 https:// 开头，并含有 {year}");
        return false;
    }
    if (!findChild<QCheckBox *>(QStringLiteral("chkUsePxy"))->isChecked())
        return true;
    if (findChild<QLineEdit *>(QStringLiteral("edtPxyAddr"))->text().trimmed().isEmpty()) {
        error = QStringLiteral("请指定代理服务器地址");
        return false;
    }
    bool ok = false;
    const int port = findChild<QLineEdit *>(QStringLiteral("edtPxyPort"))->text().trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        error = QStringLiteral("请指定正确的代理服务器端口");
        return false;
    }
    return true;
}

bool NetworkOptionsPage::Save()
{
    const bool changed = SettingsPage::Save();
    return m_pass->Save(SaveError) || changed;
}
