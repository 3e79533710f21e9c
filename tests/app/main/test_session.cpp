// Suspend, resume and shutdown through logind, against the mocked logind of the rig.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QTemporaryDir>
#include <QtTest>

#include "core/Globals.h"
#include "app/main/Main.h"
#include "core/UCfgMgr.h"
#include "platform/ULogind.h"

namespace {
QDBusInterface mock()
{
    return QDBusInterface("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                          QDBusConnection::systemBus());
}

void emitLogind(const char *signal, bool value)
{
    QDBusReply<void> r =
        mock().call("EmitSignal", "org.freedesktop.login1.Manager", QString(signal), "b", QVariantList{value});
    QVERIFY2(r.isValid(), qPrintable(r.error().message()));
}

// The "what" of every inhibitor logind holds now.
QStringList inhibitors()
{
    QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           QDBusConnection::systemBus());
    QDBusMessage reply = manager.call("ListInhibitors");
    QStringList what;
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString w, who, why, mode;
        uint uid, pid;
        arg.beginStructure();
        arg >> w >> who >> why >> mode >> uid >> pid;
        arg.endStructure();
        what << w;
    }
    arg.endArray();
    return what;
}
} // namespace

class TestSession : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1")) {
            if (qEnvironmentVariableIsSet("HORALUNE_RIG"))
                QFAIL("the rig's mocked logind is not on the system bus");
            QSKIP("needs the test rig (mocked logind)");
        }
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        InitPaths(m_dir.path());
        CfgMgr = new TCfgMgr();
        CfgMgr->WriteBool("General", "TrayHintOnStart", false);
        CfgMgr->WriteBool("General", "AutoRun", false);
    }

    void sleepStopsTheTickAndResumeRestartsIt()
    {
        TLogindWatch watch;
        QVERIFY(watch.Start());
        TFrmMain frm(false);
        connect(&watch, &TLogindWatch::suspending, &frm, &TFrmMain::OnSuspending);
        connect(&watch, &TLogindWatch::resumed, &frm, &TFrmMain::OnResumed);
        QSignalSpy recompute(&frm, &TFrmMain::recomputeSchedules);

        QTRY_VERIFY_WITH_TIMEOUT(frm.TickCount() >= 1, 3000);
        emitLogind("PrepareForSleep", true);
        QTRY_VERIFY(TimerSuspended);
        QTRY_VERIFY(!watch.HoldsSleepLock());
        const qint64 stopped = frm.TickCount();
        QTest::qWait(2500);
        QCOMPARE(frm.TickCount(), stopped);

        emitLogind("PrepareForSleep", false);
        QTRY_VERIFY(!TimerSuspended);
        QCOMPARE(recompute.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(frm.TickCount() >= stopped + 2, 4000);
        QTRY_VERIFY(watch.HoldsSleepLock());
    }

    void shutdownTasksRunBeforeTheDelayLockIsReleased()
    {
        TLogindWatch watch;
        QVERIFY(watch.Start());
        QTRY_VERIFY(inhibitors().contains("shutdown"));
        bool lockHeldDuringHook = false;
        int hooks = 0;
        connect(&watch, &TLogindWatch::shutdownRequested, this, [&] {
            ++hooks;
            lockHeldDuringHook = inhibitors().contains("shutdown");
        });
        emitLogind("PrepareForShutdown", true);
        QTRY_COMPARE(hooks, 1);
        QVERIFY(lockHeldDuringHook);
        QTRY_VERIFY(!inhibitors().contains("shutdown"));
    }
};

QTEST_MAIN(TestSession)
#include "test_session.moc"
