// The main window's side of the CalDAV sync: the runner started after the first screen, the
// status-bar line, "立即同步", and the reload of what a sync changed.
#include "app/main/MainWindow.h"

#include "app/main/SyncRunner.h"
#include "app/options/OptionsDialog.h"
#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "tasks/TaskStore.h"

#include <QApplication>
#include <QLabel>
#include <QTime>

void MainWindow::ApplySyncSettings()
{
    const bool serverSet = !CfgMgr->ReadString(Cfg::SyncUrl).trimmed().isEmpty();
    if (!m_sync && !serverSet)
        return;
    const bool wasActive = m_sync && m_sync->IsActive();
    if (!m_sync) {
        m_sync = new SyncRunner(AppPath, this);
        connect(m_sync, &SyncRunner::started, this, [this] { ShowSyncLine(QStringLiteral("同步中…"), QString(), false); });
        connect(m_sync, &SyncRunner::finished, this, [this](bool ok, const QString &line) {
            ShowSyncLine(ok ? QStringLiteral("已同步 ") + QTime::currentTime().toString(QStringLiteral("HH:mm"))
                            : QStringLiteral("同步失败"),
                         line, !ok);
        });
        connect(m_sync, &SyncRunner::filesChanged, this, &MainWindow::SyncChangedFiles);
    }
    m_sync->Configure(serverSet, CfgMgr->ReadInteger(Cfg::SyncEvery));
    lblSync->setVisible(serverSet);
    // The program's start, or another server, login or calendar, syncs at once.
    QStringList where;
    for (const ConfigKey *key : {&Cfg::SyncUrl, &Cfg::SyncUser, &Cfg::SyncTodoCalendar, &Cfg::SyncMemoCalendar,
                                 &Cfg::SyncReminderCalendar})
        where.append(CfgMgr->ReadString(*key).trimmed());
    const bool moved = where != m_syncWhere;
    m_syncWhere = where;
    if (serverSet && (!wasActive || moved))
        m_sync->SyncNow();
}

void MainWindow::ShowSyncLine(const QString &text, const QString &detail, bool failed)
{
    lblSync->setText(text);
    lblSync->setToolTip(detail.isEmpty() ? text : detail);
    lblSync->setStyleSheet(failed ? QStringLiteral("color: #c00000;") : QString());
}

void MainWindow::SyncNowExecute()
{
    if (m_sync && m_sync->IsActive())
        m_sync->SyncNow();
    else
        OpenOptions(OptionsDialog::pgSync);
}

void MainWindow::SyncChangedFiles(const QStringList &names)
{
    if (names.contains(QStringLiteral("Memo.dat")))
        LoadMemos();
    // The todo page follows its file itself; without it, the views that show the list are told.
    if (names.contains(QStringLiteral("Todo.dat")) && !m_todoPage)
        emit todoChanged();
    if (names.contains(QStringLiteral("Task.dat")))
        ReloadSyncedTasks();
}

void MainWindow::ReloadSyncedTasks()
{
    if (!TaskMgr)
        return;
    // An open editor holds a row of the present list: reload once it is closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(2000, this, &MainWindow::ReloadSyncedTasks);
        return;
    }
    TaskMgr->ReloadTasks();
}
