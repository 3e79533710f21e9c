// System operations of the task actions against the rig's mock services and real processes.
#include "platform/UTaskSystem.h"

#include <gtest/gtest.h>

#include "tests/support/RigSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

namespace {

bool OnRig() { return qEnvironmentVariableIsSet("HORALUNE_RIG"); }

} // namespace

TEST(TaskSystem, ClockIsSetThroughTimedatedAsAnAbsoluteInstant)
{
    if (!OnRig())
        GTEST_SKIP() << "no mock system bus";
    EnsureCoreApp();
    const QDateTime at(QDate(2024, 1, 1), QTime(8, 0, 0, 500), QTimeZone(8 * 3600));
    ASSERT_TRUE(SetSystemClock(at));
    const auto calls = MockCalls(QStringLiteral("org.freedesktop.timedate1"),
                                 QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("SetTime"));
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), (QVariantList{qlonglong(1704067200500000LL), false, false}));
}

TEST(TaskSystem, LockGoesToOurSession)
{
    if (!OnRig())
        GTEST_SKIP() << "no mock system bus";
    EnsureCoreApp();
    qputenv("XDG_SESSION_ID", "c7");
    EXPECT_TRUE(LockWorkStation());
    qunsetenv("XDG_SESSION_ID");
    const auto calls = MockCalls(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("LockSession"));
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), QVariantList{QStringLiteral("c7")});
}

TEST(TaskSystem, DialAndHangUpWithoutConnectionsFail)
{
    if (!OnRig())
        GTEST_SKIP() << "no mock system bus";
    EnsureCoreApp();
    EXPECT_EQ(DialUp(QStringLiteral("no such entry")), -1);
    EXPECT_EQ(HangUpAll(), -1);
}

TEST(TaskSystem, ProgramGetsItsArgumentsWithoutAShell)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/args.txt");
    // The arguments reach the program as written; nothing in them is run.
    ASSERT_TRUE(StartProgram(QStringLiteral("/usr/bin/touch"),
                             QStringLiteral("\"%1\" \"%2;touch %3\"")
                                 .arg(out, dir.path() + QStringLiteral("/x"), dir.path() + QStringLiteral("/pwned")),
                             dir.path()));
    for (int i = 0; i < 50 && !QFile::exists(out); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/pwned")));
    EXPECT_FALSE(StartProgram(QString(), QString(), dir.path()));
}
