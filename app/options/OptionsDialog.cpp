#include "app/options/OptionsDialog.h"

#include "app/options/CalendarOptionsPage.h"
#include "app/options/ChimeOptionsPage.h"
#include "app/options/GeneralOptionsPage.h"
#include "app/options/HotKeyOptionsPage.h"
#include "app/options/AppearanceOptionsPage.h"
#include "app/options/NetworkOptionsPage.h"
#include "app/options/SyncOptionsPage.h"
#include "app/options/TrayClockOptionsPage.h"
#include "app/options/TrayIconOptionsPage.h"
#include "core/ConfigStore.h"
#include "ui/Fonts.h"
#include "ui/InterfaceStyles.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

OptionsDialog::OptionsDialog(QMenu *trayMenu, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSet"));
    setWindowTitle(QStringLiteral("选项"));
    setFont(UIFont);
    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    lstSide = new QListWidget(this);
    lstSide->setObjectName(QStringLiteral("lstSide"));
    lstSide->setFixedWidth(110);
    body->addWidget(lstSide);
    pgcOpt = new QStackedWidget(this);
    pgcOpt->setObjectName(QStringLiteral("pgcOpt"));
    body->addWidget(pgcOpt, 1);

    auto *tray = new TrayIconOptionsPage;
    tray->SetMenu(trayMenu);
    m_pages = {new GeneralOptionsPage,   new ChimeOptionsPage, new CalendarOptionsPage, new AppearanceOptionsPage, new NetworkOptionsPage,
               new TrayClockOptionsPage, tray,          new HotKeyOptionsPage, new SyncOptionsPage};
    for (SettingsPage *page : std::as_const(m_pages)) {
        auto *item = new QListWidgetItem(page->Caption(), lstSide);
        item->setSizeHint(QSize(100, 45));
        item->setTextAlignment(Qt::AlignCenter);
        // A page taller than the dialog scrolls instead of pushing the buttons off screen.
        auto *scroll = new QScrollArea(pgcOpt);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        pgcOpt->addWidget(scroll);
        page->Load();
    }
    connect(lstSide, &QListWidget::currentRowChanged, pgcOpt, &QStackedWidget::setCurrentIndex);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(QStringLiteral("应用"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    outer->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] { Confirm(); });
    resize(700, 500);
    ShowPage(pgGeneral);
}

void OptionsDialog::ShowPage(int page)
{
    if (page >= 0 && page < m_pages.size())
        lstSide->setCurrentRow(page);
}

void OptionsDialog::SetLiveKeys(HotKeyManager *live) { static_cast<HotKeyOptionsPage *>(m_pages[pgHotKeys])->SetLiveKeys(live); }

void OptionsDialog::ApplyScheme(int scheme)
{
    const InterfaceStyle *s = StyleScheme(scheme);
    if (!s)
        return;
    for (int i = 0; i < pgcOpt->count(); ++i) {
        auto *scroll = static_cast<QScrollArea *>(pgcOpt->widget(i));
        QWidget *page = scroll->widget();
        QPalette pal = page->palette();
        pal.setBrush(QPalette::Window, PanelBrush(s->color, s->colorTo));
        page->setPalette(pal);
        page->setAutoFillBackground(true);
    }
    // The chosen page in the style's second colour with blue text.
    lstSide->setStyleSheet(
        QStringLiteral("QListWidget::item:selected { background: %1; color: #0000c0; }").arg(s->colorTo.name()));
}

int OptionsDialog::CurrentPage() const { return pgcOpt->currentIndex(); }

SettingsPage *OptionsDialog::Page(int page) const { return m_pages.value(page); }

bool OptionsDialog::Confirm()
{
    m_lastError.clear();
    // Every check before anything is written.
    for (int i = 0; i < m_pages.size(); ++i) {
        QString error;
        if (m_pages[i]->Check(error))
            continue;
        ShowPage(i);
        m_lastError = error;
        const QString caption = i == pgChime ? QStringLiteral("时间段限制") : m_pages[i]->Caption();
        QMessageBox::critical(this, caption, error);
        return false;
    }
    // Values written before a failed save still wait to be saved and applied.
    bool changed = m_pending;
    QStringList failures;
    for (SettingsPage *page : std::as_const(m_pages)) {
        page->SaveError.clear();
        changed = page->Save() || changed;
        if (!page->SaveError.isEmpty())
            failures << page->SaveError;
    }
    if (changed && !CfgMgr->SaveConfig())
        failures << QStringLiteral("无法写入配置文件");
    if (!failures.isEmpty()) {
        m_pending = changed;
        m_lastError = QStringLiteral("保存设置出错!");
        QMessageBox::critical(this, QStringLiteral("选项"), m_lastError + QStringLiteral("\n") + failures.join('\n'));
        return false;
    }
    m_pending = false;
    emit applied(changed);
    return true;
}
