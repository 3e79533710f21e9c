// Runs the sync of the program's data folder while the program is up: at start, some seconds
// after a local change to the todo list, the day memos or the tasks, and every [Sync] Every
// minutes. The sync itself is the terminal twin's (horalune-cli sync), run as a child process:
// a slow or silent server never blocks the window, and the program never maps the iCalendar
// library. One run at a time; a change seen during a run asks for one more run after it.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QFileSystemWatcher;
class QProcess;

class SyncRunner : public QObject
{
    Q_OBJECT
public:
    // `dataDir` holds Data/ (the program's AppPath).
    explicit SyncRunner(const QString &dataDir, QObject *parent = nullptr);
    ~SyncRunner() override;

    // From the settings: without a server nothing runs; `everyMinutes` 0 turns the periodic
    // sync off. Called again after the options change.
    void Configure(bool serverSet, int everyMinutes);
    bool IsActive() const { return m_active; }

    // The local files a run may change, as their names under Data/.
    static QStringList WatchedNames();
    // The terminal twin, beside the program.
    static QString CliPath();

public slots:
    // Starts a run now, or one more after the present run.
    void SyncNow();

signals:
    void started();
    // `line`: the run's summary, or what went wrong.
    void finished(bool ok, const QString &line);
    // The run changed these local files (names as in WatchedNames): their owners reload them.
    void filesChanged(const QStringList &names);

private:
    struct Stamp
    {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp &) const = default;
    };
    QList<Stamp> Snapshot() const;
    void DataChanged();
    void ProcessEnded(int exitCode, bool crashed);

    QString m_dataDir;
    bool m_active = false;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_debounce, m_every;
    QProcess *m_process = nullptr;
    QList<Stamp> m_before;   // the files when the run started
    QList<Stamp> m_synced;   // the files as the last run left them
    bool m_again = false;
};
