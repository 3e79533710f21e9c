// A kill during a save leaves the old or the new Config.ini, never a torn one.
//
// A child process saves a large Config.ini through TCfgMgr::SaveConfig in a loop,
// alternating between two versions; the parent kills it with SIGKILL at varied moments,
// about 30 times, and each time the file must equal one of the two versions exactly.
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/UCfgMgr.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <iostream>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSections = 16, kKeys = 16, kValueChars = 6000, kKills = 30;

QString section(int s) { return QStringLiteral("Section%1").arg(s); }
QString key(int k) { return QStringLiteral("Key_%1").arg(k); }

// Version `v` of a value: long, with GBK Chinese in it, different in every byte position
// between the two versions' first characters so a mix of the two is never either version.
QString value(int v, int s, int k)
{
    const QString head = QStringLiteral("%1-%2-%3-").arg(v ? QStringLiteral("新") : QStringLiteral("旧")).arg(s).arg(k);
    QString body;
    const QString unit = v ? QStringLiteral("版本二数据 ") : QStringLiteral("old data 1 ");
    while (body.size() < kValueChars)
        body += unit;
    return head + body;
}

QByteArray version(const QByteArray &base, int v)
{
    TIniFile ini;
    EXPECT_EQ(ini.LoadFromBytes(base), TIniFile::LoadStatus::Ok);
    for (int s = 0; s < kSections; ++s)
        for (int k = 0; k < kKeys; ++k)
            ini.SetValue(section(s), key(k), value(v, s, k));
    return ini.ToBytes();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot open>");
}

// Runs `loop` in a child process after telling the parent it has started, kills it after
// a delay drawn from `delay`, and returns the file's content after the kill.
struct KillResult {
    int sawA = 0, sawB = 0, changes = 0;
};

void killRepeatedly(const QString &config, const QByteArray &versionA, const QByteArray &versionB,
                    qint64 maxDelayUs, const std::function<void()> &loop, KillResult &result)
{
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<qint64> delay(0, maxDelayUs);
    QByteArray last = readAll(config);
    for (int i = 0; i < kKills; ++i) {
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFd[0]);
            const char ready = 'r';
            if (::write(pipeFd[1], &ready, 1) != 1)
                _exit(3);
            ::close(pipeFd[1]);
            loop(); // never returns normally
            _exit(4);
        }
        ::close(pipeFd[1]);
        char ready = 0;
        ASSERT_EQ(::read(pipeFd[0], &ready, 1), 1) << "child died before it started";
        ::close(pipeFd[0]);
        ::usleep(useconds_t(delay(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

        const QByteArray now = readAll(config);
        const bool isA = now == versionA, isB = now == versionB;
        ASSERT_TRUE(isA || isB) << "kill " << i << ": torn file of " << now.size() << " bytes";
        result.sawA += isA;
        result.sawB += isB;
        result.changes += now != last;
        last = now;
    }
}

void expectNoStrayFiles(const QString &dir)
{
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries)
        EXPECT_TRUE(e == "Config.ini" || e.startsWith("Config.ini.")) << e.toStdString();
    std::cout << "[          ] files left: " << entries.join(", ").toStdString() << std::endl;
}

} // namespace

TEST(AtomicSave, KillDuringSaveLeavesOldOrNewFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString config = tmp.path() + "/Config.ini", desk = tmp.path() + "/Data/Desk.dat";

    // Some hand-written content around the generated sections, as in a real file.
    const QByteArray base = ToGbk(QString::fromUtf8("; 大文件\r\n[General]\r\nVer=1.41 正式版\r\nUnknown=保留\r\n\r\n"));
    const QByteArray versionA = version(base, 0), versionB = version(versionA, 1);
    ASSERT_EQ(version(versionB, 0), versionA);
    ASSERT_GT(versionA.size(), 1'000'000);
    ASSERT_NE(versionA.size(), versionB.size());
    ASSERT_TRUE(WriteFileAtomic(config, versionA));

    // Measure one load and save so that the kill moments spread over whole save cycles.
    qint64 cycleUs;
    {
        const auto t0 = std::chrono::steady_clock::now();
        TCfgMgr probe(config, desk);
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                probe.WriteString(section(s), key(k), value(1, s, k));
        ASSERT_TRUE(probe.SaveConfig());
        cycleUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_EQ(readAll(config), versionB);
        ASSERT_TRUE(WriteFileAtomic(config, versionA));
    }

    // The child goes through TCfgMgr: load once, then write every value of the other
    // version and SaveConfig, for ever.
    KillResult r;
    killRepeatedly(config, versionA, versionB, 3 * cycleUs, [&] {
        TCfgMgr cfg(config, desk);
        // Start with the version the file does not hold, so every save changes it.
        for (int v = cfg.ReadString(section(0), key(0)) == value(1, 0, 0) ? 0 : 1;; v ^= 1) {
            for (int s = 0; s < kSections; ++s)
                for (int k = 0; k < kKeys; ++k)
                    cfg.WriteString(section(s), key(k), value(v, s, k));
            if (!cfg.SaveConfig())
                _exit(5);
        }
    }, r);
    if (HasFatalFailure())
        return;
    // The children did save: the file went back and forth.
    EXPECT_GT(r.changes, 0) << "cycle " << cycleUs << " us";
    std::cout << "[          ] save cycle " << cycleUs << " us; kills left version A " << r.sawA << ", B " << r.sawB
              << " times; " << r.changes << " changes seen" << std::endl;
    expectNoStrayFiles(tmp.path());
}

// The same with a child that does nothing but the atomic write, so that most kills land
// inside a write (temporary file being filled, flushed or renamed).
TEST(AtomicSave, KillDuringWriteFileAtomicLeavesOldOrNewFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString config = tmp.path() + "/Config.ini";
    const QByteArray base = ToGbk(QString::fromUtf8("[General]\r\nVer=1.41 正式版\r\n"));
    const QByteArray versionA = version(base, 0), versionB = version(versionA, 1);
    ASSERT_TRUE(WriteFileAtomic(config, versionA));

    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(WriteFileAtomic(config, i % 2 ? versionA : versionB));
    const qint64 cycleUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 4;

    KillResult r;
    killRepeatedly(config, versionA, versionB, 4 * cycleUs, [&] {
        for (int round = 0;; ++round)
            if (!WriteFileAtomic(config, round % 2 ? versionA : versionB))
                _exit(5);
    }, r);
    if (HasFatalFailure())
        return;
    EXPECT_GT(r.changes, 0) << "cycle " << cycleUs << " us";
    std::cout << "[          ] write cycle " << cycleUs << " us; kills left version A " << r.sawA << ", B " << r.sawB
              << " times; " << r.changes << " changes seen" << std::endl;
    expectNoStrayFiles(tmp.path());
}
