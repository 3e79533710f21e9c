// Emptying a folder of the user's own entries: links are never followed out of it, the
// folder itself stays, and entries of other users stay with the folders that hold them.
#include "core/UFileOps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void Touch(const QString &path)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(EmptyOwnFolder, RemovesOwnEntriesWithoutFollowingLinksOut)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/folder"), outside = root.path() + QStringLiteral("/outside");
    Touch(folder + QStringLiteral("/a.txt"));
    Touch(folder + QStringLiteral("/sub/deeper/b.txt"));
    Touch(folder + QStringLiteral("/.hidden"));
    Touch(outside + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/sub/to-outside")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), folder + QStringLiteral("/keep-link")));

    EmptyOwnFolder(folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));

    // A folder given as a link is not entered.
    const QString linked = root.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(outside, linked));
    EmptyOwnFolder(linked);
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));
    EmptyOwnFolder(root.path() + QStringLiteral("/missing"));
}

TEST(EmptyOwnFolder, OtherUsersEntriesStayWithTheirFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/folder");
    Touch(folder + QStringLiteral("/mine.txt"));
    Touch(folder + QStringLiteral("/sub/theirs.txt"));
    Touch(folder + QStringLiteral("/sub/mine.txt"));
    ASSERT_EQ(::chown(QFile::encodeName(folder + QStringLiteral("/sub/theirs.txt")).constData(), 4242, 4242), 0);

    EmptyOwnFolder(folder);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/mine.txt")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/sub/mine.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/sub/theirs.txt")));
}
