// Network time: one SNTP exchange (version 3, client mode) on a worker thread that sets
// the local clock and signals TimeSyncEvent, on which the task action waits.
#pragma once

#include "core/UCfgKeys.h"

#include <QDateTime>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>

// A manual-reset event shared by the sync thread and the main thread.
class TSyncEvent
{
public:
    void Reset();
    void Set();
    // True when set within `ms`.
    bool Wait(int ms);

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    bool m_set = false;
};
extern TSyncEvent TimeSyncEvent;

// Public pool used when the configuration names no server.
inline const QString DefaultTimeHost = QString::fromLatin1(Cfg::GeneralTimeHost.Default);
// How long the worker waits for an answer before it gives up.
inline constexpr int SntpReceiveTimeoutMs = 5000;

// IPv4 address in host order: "LOCALHOST" in any letter case is 127.0.0.1, a dotted
// address is taken as it is, else the first address of a name look-up; 0 on failure.
quint32 ResolveHost(const QString &host);

// Seconds and fraction of an NTP time stamp as an instant (UTC), and back.
QDateTime NtpToDateTime(quint32 seconds, quint32 fraction);
void DateTimeToNtp(const QDateTime &at, quint32 &seconds, quint32 &fraction);

// Asks `host` (optionally "host:port"; port 123 otherwise) for the time. The answer in
// local time, or an invalid value on any failure, time-out included.
QDateTime SntpQuery(const QString &host, int timeoutMs = SntpReceiveTimeoutMs);

class TThdSyncTime : public QThread
{
public:
    TThdSyncTime(const QString &host, bool queryOnly, QObject *parent = nullptr);

    QString Host;
    bool QueryOnly = false;
    // Local time received; invalid when none.
    QDateTime ServerTime;
    // Sets the system clock to the instant given; false when refused. Called on the
    // worker thread.
    std::function<bool(const QDateTime &)> SetClock;
    // Shows "时间同步出错！"; called on the main thread.
    std::function<void(const QString &text, const QString &title)> ShowError;

protected:
    void run() override;
};
