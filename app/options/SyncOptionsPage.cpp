#include "app/options/SyncOptionsPage.h"

#include "app/main/SyncRunner.h"
#include "app/options/KeyringPasswordField.h"

#include "core/Common.h"
#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "tasks/SecretStore.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>

#include <memory>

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
    m_pass = new KeyringPasswordField(SyncSecretOwner, SyncSecretKey, QStringLiteral("同步服务器密码"), "edtSyncPass", server);
    grid->addWidget(m_pass, 2, 1);
    sl->addWidget(new QLabel(QStringLiteral("(不需要登录的服务器，用户名和密码留空)"), server));

    // The server's calendars for each kind, read on request by the terminal twin (it knows the
    // login from the settings and the keyring, so the fields are applied first).
    QGroupBox *calendars = Group(QStringLiteral("日历"));
    auto *cl = static_cast<QBoxLayout *>(calendars->layout());
    auto *cg = new QGridLayout;
    cl->addLayout(cg);
    const struct
    {
        const ConfigKey *key;
        const char *label, *name, *component, *own, *segment;
    } kinds[] = {{&Cfg::SyncTodoCalendar, "待办事项：", "cbSyncTodoCal", "VTODO", "Horalune 待办", "/horalune-todo/"},
                 {&Cfg::SyncMemoCalendar, "备注：", "cbSyncMemoCal", "VEVENT", "Horalune 备注", "/horalune-memo/"},
                 {&Cfg::SyncReminderCalendar, "提醒：", "cbSyncReminderCal", "VEVENT", "Horalune 提醒",
                  "/horalune-reminder/"}};
    int line = 0;
    for (const auto &k : kinds) {
        cg->addWidget(new QLabel(QString::fromUtf8(k.label), calendars), line, 0);
        auto *box = new QComboBox(calendars);
        box->setObjectName(QLatin1String(k.name));
        box->setProperty("component", QLatin1String(k.component));
        box->setProperty("own", QString::fromUtf8(k.own) + QStringLiteral("（自动新建）"));
        box->setProperty("segment", QLatin1String(k.segment));
        cg->addWidget(box, line++, 1);
        m_calendars.append(box);
        const ConfigKey *key = k.key;
        auto loaded = std::make_shared<QString>();
        Bind(
            [=, this] {
                *loaded = readString(*key);
                FillCalendarBox(box, *loaded);
            },
            [=, this] {
                const QString now = box->currentData().toString();
                if (now == *loaded)
                    return false;
                writeString(*key, *loaded = now);
                return true;
            });
    }
    cg->setColumnStretch(1, 1);
    QBoxLayout *readRow = Row(calendars);
    auto *read = new QPushButton(QStringLiteral("读取日历列表"), calendars);
    read->setObjectName(QStringLiteral("btnSyncCalendars"));
    readRow->addWidget(read);
    m_calendarNote = new QLabel(calendars);
    m_calendarNote->setObjectName(QStringLiteral("lblSyncCalendars"));
    m_calendarNote->setWordWrap(true);
    readRow->addWidget(m_calendarNote, 1);
    connect(read, &QPushButton::clicked, this, &SyncOptionsPage::ReadCalendars);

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
    m_pass->Load();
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
    const bool changed = SettingsPage::Save();
    return m_pass->Save(SaveError) || changed;
}

void SyncOptionsPage::FillCalendarBox(QComboBox *box, const QString &current)
{
    box->clear();
    box->addItem(box->property("own").toString(), QString());
    const QString component = box->property("component").toString();
    bool found = current.isEmpty();
    for (const QStringList &c : std::as_const(m_listed)) {
        // A calendar that names no components takes any.
        if (!c.value(1).isEmpty() && !c.value(1).split(QLatin1Char(',')).contains(component))
            continue;
        // Our own calendar is the first choice already.
        if (c.value(0).endsWith(box->property("segment").toString()))
            continue;
        box->addItem(c.value(2).isEmpty() ? c.value(0) : QStringLiteral("%1 (%2)").arg(c.value(2), c.value(0)), c.value(0));
        found = found || c.value(0) == current;
    }
    if (!found)
        box->addItem(current, current);
    box->setCurrentIndex(qMax(0, box->findData(current)));
}

void SyncOptionsPage::ReadCalendars()
{
    auto *url = findChild<QLineEdit *>(QStringLiteral("edtSyncUrl"));
    auto *user = findChild<QLineEdit *>(QStringLiteral("edtSyncUser"));
    if (url->text().trimmed() != CfgMgr->ReadString(Cfg::SyncUrl).trimmed() ||
        user->text().trimmed() != CfgMgr->ReadString(Cfg::SyncUser).trimmed() || m_pass->isModified()) {
        m_calendarNote->setText(QStringLiteral("请先按“应用”保存服务器设置"));
        return;
    }
    if (url->text().trimmed().isEmpty()) {
        m_calendarNote->setText(QStringLiteral("请先填写服务器地址"));
        return;
    }
    if (m_reading)
        return;
    m_calendarNote->setText(QStringLiteral("正在读取…"));
    m_reading = new QProcess(this);
    m_reading->setStandardInputFile(QProcess::nullDevice());
    connect(m_reading, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        QProcess *p = m_reading;
        m_reading = nullptr;
        p->deleteLater();
        if (status != QProcess::NormalExit || code != 0) {
            const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
            m_calendarNote->setText(err.isEmpty() ? QStringLiteral("无法读取日历列表") : err.section(QLatin1Char('\n'), -1));
            return;
        }
        m_listed.clear();
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            m_listed.append(line.split(QLatin1Char('\t')));
        for (QComboBox *box : std::as_const(m_calendars))
            FillCalendarBox(box, box->currentData().toString());
        m_calendarNote->setText(QStringLiteral("服务器上有 %1 个日历").arg(m_listed.size()));
    });
    connect(m_reading, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !m_reading)
            return;
        m_reading->deleteLater();
        m_reading = nullptr;
        m_calendarNote->setText(QStringLiteral("无法读取日历列表：同步程序无法启动"));
    });
    m_reading->start(SyncRunner::CliPath(), {QStringLiteral("sync"), QStringLiteral("--calendars"), QStringLiteral("--data-dir"), AppPath});
}
