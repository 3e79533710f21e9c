// Log: "yyyy-mm-dd hh:mm:ss", two blanks, the message in GBK; the file starts
// over once it has reached 102400 bytes.
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

static QString U(const char *utf8) { return QString::fromUtf8(utf8); }

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        saved = LogPath;
        LogPath = tmp.path() + "/Logs/Log.txt";
    }
    void TearDown() override { LogPath = saved; }
    QByteArray content() const
    {
        QFile f(LogPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void fill(qint64 size)
    {
        QDir().mkpath(QFileInfo(LogPath).absolutePath());
        QFile f(LogPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, 'x'));
    }
    QTemporaryDir tmp;
    QString saved;
};

static const QRegularExpression kLine("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ");

TEST_F(LogTest, LineFormatInGbk)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    WriteLog(U(" 执行任务：提醒"));
    const QByteArray bytes = content();
    ASSERT_TRUE(bytes.endsWith(ToGbk(U(" 执行任务：提醒")) + "\r\n")) << bytes.toHex().constData();
    const QString text = FromGbk(bytes);
    EXPECT_TRUE(kLine.match(text).hasMatch()) << text.toStdString();
    const QDateTime stamp = QDateTime::fromString(text.left(19), "yyyy-MM-dd hh:mm:ss");
    EXPECT_GE(stamp, before.addSecs(-1));
    EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(1));
    // "执" in GBK is D6 B4: the bytes are GBK, not UTF-8.
    EXPECT_TRUE(bytes.contains(QByteArray("\xd6\xb4")));
}

TEST_F(LogTest, Appends)
{
    WriteLog("one");
    WriteLog("two");
    const QStringList lines = FromGbk(content()).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("  one"));
    EXPECT_TRUE(lines[1].endsWith("  two"));
    EXPECT_EQ(lines[2], "");
}

TEST_F(LogTest, BelowLimitAppends)
{
    fill(LogSizeLimit - 1);
    WriteLog(U("追加"));
    const QByteArray bytes = content();
    EXPECT_GT(bytes.size(), LogSizeLimit);
    EXPECT_TRUE(bytes.startsWith(QByteArray(LogSizeLimit - 1, 'x')));
    EXPECT_TRUE(bytes.endsWith(ToGbk(U("  追加")) + "\r\n"));
}

TEST_F(LogTest, RestartsAtLimit)
{
    for (qint64 size : {LogSizeLimit, LogSizeLimit + 5000}) {
        fill(size);
        WriteLog(U("新的一行"));
        const QByteArray bytes = content();
        EXPECT_FALSE(bytes.contains('x')) << size;
        EXPECT_TRUE(kLine.match(FromGbk(bytes)).hasMatch());
        EXPECT_TRUE(bytes.endsWith(ToGbk(U("  新的一行")) + "\r\n"));
        EXPECT_EQ(bytes.count("\r\n"), 1); // only the next line
    }
}

TEST_F(LogTest, CreatesMissingFolder)
{
    ASSERT_FALSE(QFile::exists(LogPath));
    WriteLog("start");
    EXPECT_TRUE(FromGbk(content()).endsWith("  start\r\n"));
}
