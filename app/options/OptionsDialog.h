// The options dialog ("选项"): one page per group of settings beside a list of the pages.
// Confirming checks every page, writes only what changed, saves Config.ini and announces
// it; the windows that own each setting apply it.
#pragma once

#include <QDialog>

class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class SettingsPage;

class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    enum PageId { pgGeneral, pgChime, pgCalendar, pgLook, pgNet, pgTrayClock, pgTrayIcon, pgHotKeys, pgSync };

    // `trayMenu` is the menu whose items the tray-icon page lists.
    explicit OptionsDialog(QMenu *trayMenu, QWidget *parent = nullptr);

    // The keys the hot-key page edits (without them the page stays empty).
    void SetLiveKeys(class HotKeyManager *live);
    // The pages in the panel colours of the main window's style.
    void ApplyScheme(int scheme);
    void ShowPage(int page);
    int CurrentPage() const;
    SettingsPage *Page(int page) const;

    // 确定 and 应用: checks, writes and saves; false (the dialog stays) when a check or the
    // save failed, after saying so.
    bool Confirm();
    // The last message shown by Confirm (empty when it succeeded).
    QString LastError() const { return m_lastError; }

    QListWidget *lstSide = nullptr;
    QStackedWidget *pgcOpt = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr;

signals:
    // Settings were written; `changed` tells whether any value differed.
    void applied(bool changed);

private:
    QList<SettingsPage *> m_pages;
    QString m_lastError;
    // The pages wrote values whose save or apply has not yet succeeded.
    bool m_pending = false;
};
