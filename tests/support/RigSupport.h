// Helpers for tests that talk to the rig's peers (mock system bus, sound server, mail
// server, time server). Each peer is optional: a test skips when its peer is absent.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>

// QtDBus wants an application object; one for the whole test binary.
inline void EnsureCoreApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "horalune_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline bool HaveRigBus()
{
    return qEnvironmentVariableIsSet("HORALUNE_RIG") && qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
}

// The argument lists of every call of `method` that a python-dbusmock object received.
inline QList<QVariantList> MockCalls(const QString &service, const QString &path, const QString &method)
{
    EnsureCoreApp();
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                    QStringLiteral("GetMethodCalls"));
    m.setArguments({method});
    const QDBusMessage reply = QDBusConnection::systemBus().call(m);
    QList<QVariantList> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        qulonglong stamp = 0;
        QVariantList args;
        arg.beginStructure();
        arg >> stamp;
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusVariant v;
            arg >> v;
            args << v.variant();
        }
        arg.endArray();
        arg.endStructure();
        out << args;
    }
    arg.endArray();
    return out;
}

inline void ClearMockCalls(const QString &service, const QString &path)
{
    EnsureCoreApp();
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                    QStringLiteral("ClearCalls"));
    QDBusConnection::systemBus().call(m);
}

// Sets an environment variable for one scope.
struct EnvAt
{
    QByteArray name, saved;
    bool had;
    EnvAt(const char *n, const QByteArray &value) : name(n), saved(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, value);
    }
    ~EnvAt()
    {
        if (had)
            qputenv(name.constData(), saved);
        else
            qunsetenv(name.constData());
    }
};

inline const QString Login1 = QStringLiteral("org.freedesktop.login1");
inline const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
