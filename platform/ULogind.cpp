#include "platform/ULogind.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include "core/Globals.h"

static const char *kService = "org.freedesktop.login1";
static const char *kPath = "/org/freedesktop/login1";
static const char *kManager = "org.freedesktop.login1.Manager";

TLogindWatch::TLogindWatch(QObject *parent) : QObject(parent) {}

bool TLogindWatch::Start()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    bus.connect(kService, kPath, kManager, "PrepareForShutdown", this, SLOT(onPrepareForShutdown(bool)));
    bus.connect(kService, kPath, kManager, "PrepareForSleep", this, SLOT(onPrepareForSleep(bool)));
    m_shutdownLock = takeLock("shutdown");
    m_sleepLock = takeLock("sleep");
    return m_shutdownLock.isValid();
}

QDBusUnixFileDescriptor TLogindWatch::takeLock(const QString &what)
{
    QDBusInterface manager(kService, kPath, kManager, QDBusConnection::systemBus());
    QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(
        "Inhibit", what, QStringLiteral("Horalune"),
        what == "shutdown" ? QStringLiteral("运行关机任务") : QStringLiteral("暂停计时"), QStringLiteral("delay"));
    return reply.isValid() ? reply.value() : QDBusUnixFileDescriptor();
}

void TLogindWatch::onPrepareForShutdown(bool start)
{
    if (!start) {
        // The shutdown was cancelled: take the lock again for the next one.
        if (!m_shutdownLock.isValid())
            m_shutdownLock = takeLock("shutdown");
        return;
    }
    emit shutdownRequested();
    WriteLog("释放关机延迟锁");
    m_shutdownLock = QDBusUnixFileDescriptor();
}

void TLogindWatch::onPrepareForSleep(bool start)
{
    if (start) {
        emit suspending();
        m_sleepLock = QDBusUnixFileDescriptor();
    } else {
        emit resumed();
        if (!m_sleepLock.isValid())
            m_sleepLock = takeLock("sleep");
    }
}
