// Session end and suspend through logind: delay inhibitors plus the
// PrepareForShutdown / PrepareForSleep signals.
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

class TLogindWatch : public QObject
{
    Q_OBJECT
public:
    explicit TLogindWatch(QObject *parent = nullptr);
    // Connects to the system bus and takes the shutdown and sleep delay locks.
    // False when logind is not reachable (the program runs on without it).
    bool Start();
    bool HoldsShutdownLock() const { return m_shutdownLock.isValid(); }
    bool HoldsSleepLock() const { return m_sleepLock.isValid(); }

signals:
    // Emitted while the delay lock is still held; the lock is released once every
    // receiver has returned.
    void shutdownRequested();
    void suspending();
    void resumed();

private slots:
    void onPrepareForShutdown(bool start);
    void onPrepareForSleep(bool start);

private:
    QDBusUnixFileDescriptor takeLock(const QString &what);

    QDBusUnixFileDescriptor m_shutdownLock;
    QDBusUnixFileDescriptor m_sleepLock;
};
