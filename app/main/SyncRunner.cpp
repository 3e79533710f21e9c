#include "app/main/SyncRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>

namespace {
// Debounce after a local change.
constexpr int ChangeDelayMs = 10000;
} // namespace

SyncRunner::SyncRunner(const QString &dataDir, QObject *parent) :
    QObject(parent), m_dataDir(dataDir.endsWith(QLatin1Char('/')) ? dataDir : dataDir + QLatin1Char('/'))
{
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, &SyncRunner::SyncNow);
    connect(&m_every, &QTimer::timeout, this, &SyncRunner::SyncNow);
}

SyncRunner::~SyncRunner()
{
    // A run left behind finishes on its own: the twin commits only what the server took.
    if (m_process) {
        m_process->disconnect(this);
        m_process->setParent(nullptr);
        connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    }
}

QString SyncRunner::CliPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("horalune-cli"));
}

QStringList SyncRunner::WatchedNames()
{
    return {QStringLiteral("Todo.dat"), QStringLiteral("Memo.dat"), QStringLiteral("Task.dat")};
}

void SyncRunner::Configure(bool serverSet, int everyMinutes)
{
    m_active = serverSet;
    if (!m_active) {
        m_every.stop();
        m_debounce.stop();
        delete m_watcher;
        m_watcher = nullptr;
        return;
    }
    if (everyMinutes > 0)
        m_every.start(qMin(everyMinutes, 24 * 60) * 60000);
    else
        m_every.stop();
    if (!m_watcher) {
        // The folder, not the files: every store saves by renaming a new file over the old.
        m_watcher = new QFileSystemWatcher(this);
        QDir().mkpath(m_dataDir + QStringLiteral("Data"));
        m_watcher->addPath(m_dataDir + QStringLiteral("Data"));
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SyncRunner::DataChanged);
        m_synced = Snapshot();
    }
}

QList<SyncRunner::Stamp> SyncRunner::Snapshot() const
{
    QList<Stamp> out;
    for (const QString &name : WatchedNames()) {
        const QFileInfo info(m_dataDir + QStringLiteral("Data/") + name);
        out.append(info.exists() ? Stamp{info.lastModified(), info.size()} : Stamp{});
    }
    return out;
}

void SyncRunner::DataChanged()
{
    if (!m_active)
        return;
    if (m_process) {
        m_again = true;
        return;
    }
    // The files as the last run left them are no change of the user's.
    if (Snapshot() != m_synced)
        m_debounce.start(ChangeDelayMs);
}

void SyncRunner::SyncNow()
{
    if (!m_active)
        return;
    if (m_process) {
        m_again = true;
        return;
    }
    m_debounce.stop();
    m_again = false;
    m_before = Snapshot();
    m_process = new QProcess(this);
    m_process->setProgram(CliPath());
    m_process->setArguments({QStringLiteral("sync"), QStringLiteral("--data-dir"), m_dataDir});
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { ProcessEnded(code, status == QProcess::CrashExit); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ProcessEnded(-1, true);
    });
    emit started();
    m_process->start();
}

void SyncRunner::ProcessEnded(int exitCode, bool crashed)
{
    if (!m_process)
        return;
    QProcess *p = m_process;
    m_process = nullptr;
    p->deleteLater();
    const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
    const bool ok = !crashed && exitCode == 0;
    QString line;
    if (ok)
        line = out.section(QLatin1Char('\n'), -1);
    else if (p->error() == QProcess::FailedToStart)
        line = QStringLiteral("同步失败：无法启动 %1").arg(QDir::toNativeSeparators(p->program()));
    else if (!err.isEmpty())
        line = err.section(QLatin1Char('\n'), -1);
    else
        line = QStringLiteral("同步失败：同步程序意外退出");

    m_synced = Snapshot();
    QStringList changed;
    const QStringList names = WatchedNames();
    for (int i = 0; i < names.size(); ++i)
        if (m_synced.value(i) != m_before.value(i))
            changed.append(names[i]);
    if (!changed.isEmpty())
        emit filesChanged(changed);
    emit finished(ok, line);
    if (m_again)
        m_debounce.start(ChangeDelayMs);
}
