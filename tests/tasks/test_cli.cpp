// horalune-cli next-run and tasks, run as a separate process.
#include "tests/support/TaskTestSupport.h"

#include <QProcess>

namespace {

struct CliResult
{
    int status;
    QString out, err;
};

const QString CliPath = QStringLiteral(HORALUNE_APP_DIR "/horalune-cli");

CliResult RunCli(const QStringList &args)
{
    QProcess p;
    p.start(CliPath, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

#define NEED_CLI()                                                                                                     \
    if (!QFile::exists(CliPath))                                                                                       \
    GTEST_SKIP() << "horalune-cli not built in this build folder"

TEST(CliNextRun, LinesAndAdvance)
{
    NEED_CLI();
    struct Case
    {
        QStringList args;
        const char *out;
    } cases[] = {
        {{"--now", "2024-01-01 10:00:00", "--kind", "4", "--a", "31", "--b", "09:00", "--advance", "2"},
         "2024-01-31 09:00\t0\t开始\t每月 31 日 09:00\n2024-02-29 09:00\t0\t开始\t每月 31 日 09:00\n"
         "2024-03-31 09:00\t0\t开始\t每月 31 日 09:00\n"},
        {{"--now", "2024-05-10 09:00:05", "--kind", "7", "--a", "0", "--b", "0", "--advance", "1"},
         "2024-05-10 09:01:04\t0\t开始\t倒计时 \n执行完毕\t0\t停止\t倒计时 \n"},
        {{"--now", "2024-05-10 09:00:05", "--kind", "0", "--a", "15", "--start", "2024-05-11 10:00", "--advance", "1"},
         "2024-05-11 10:00\t1\t开始\t每 15 分钟\n2024-05-11 10:15\t0\t开始\t每 15 分钟\n"},
        {{"--now", "2024-05-10 09:00:00", "--kind", "2", "--a", "1", "--b", "08:00", "--end", "2024-05-11 07:00"},
         "执行完毕\t0\t停止\t每 1 天 08:00\n"},
        {{"--now", "2024-02-15 10:00:00", "--kind", "4", "--a", "30", "--b", "09:00", "--lunar"},
         "2024-03-09 09:00\t0\t开始\t每月 30 日 09:00\n"},
        // a leap-month birthday: 闰四月初八 in 2020, 四月初八 in 2021
        {{"--now", "2020-05-01 10:00:00", "--kind", "5", "--a", "8", "--b", "08:00", "--c", "4", "--lunar", "--leap",
          "--advance", "1"},
         "2020-05-30 08:00\t0\t开始\t每年 4月8日 08:00\n2021-05-19 08:00\t0\t开始\t每年 4月8日 08:00\n"},
    };
    for (const Case &c : cases) {
        const CliResult r = RunCli(QStringList{QStringLiteral("next-run")} + c.args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, U(c.out)) << c.args.join(' ').toStdString();
    }
}

TEST(CliNextRun, FailuresGoToStderrWithStatusTwo)
{
    NEED_CLI();
    const QStringList bad[] = {
        {"--now", "2024-05-10 09:00:00", "--kind", "2", "--a", "1", "--b", "25:00"},
        {"--now", "2024-05-10 09:00:00", "--kind", "3", "--a", "0", "--b", "08:00"},
        {"--now", "2024-05-10", "--kind", "2"},
        {"--now", "2024-05-10 09:00:00", "--kind", "12"},
        {"--now", "2024-05-10 09:00:00", "--kind", "2", "--end", "x"},
    };
    for (const QStringList &args : bad) {
        const CliResult r = RunCli(QStringList{QStringLiteral("next-run")} + args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_TRUE(RunCli({"next-run", "--now", "2024-05-10 09:00:00", "--kind", "2", "--a", "1", "--b", "25:00"})
                    .err.contains(U("初始化任务运行时间!")));
}

TEST_F(TaskFixture, CliListsExportsAndImports)
{
    NEED_CLI();
    AddTask(U("站会"), 2, QStringLiteral("1"), QStringLiteral("09:30"));
    const QString tlf = dir.path() + QStringLiteral("/out.tlf");
    CliResult r = RunCli({"tasks", "export", tlf, "--data-dir", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = RunCli({"tasks", "import", tlf, "--data-dir", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = RunCli({"tasks", "list", "--data-dir", dir.path()});
    ASSERT_EQ(r.status, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_NE(lines.at(0).section('\t', 0, 0), lines.at(1).section('\t', 0, 0));
    EXPECT_EQ(lines.at(0).section('\t', 1), lines.at(1).section('\t', 1));
    EXPECT_TRUE(lines.at(0).contains(U("站会\t\t2024-05-10 09:30\t开始")));

    EXPECT_EQ(RunCli({"tasks", "import", dir.path() + "/missing.tlf", "--data-dir", dir.path()}).status, 2);
    EXPECT_EQ(RunCli({"tasks", "list"}).status, 2);
}
