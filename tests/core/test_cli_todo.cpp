// horalune-cli todo, run as a separate process over a scratch data folder (skipped when
// the tool is not built); the file is checked through the codec.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/TodoFile.h"
#include "tests/support/CliRun.h"

namespace {

class CliTodo : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString file;

    void SetUp() override
    {
        if (!QFile::exists(HORALUNE_APP_DIR "/horalune-cli"))
            GTEST_SKIP() << "horalune-cli is not built";
        file = dir.filePath("Data/Todo.dat");
    }
    CliRun Todo(QStringList args) { return Cli(QStringList{"todo"} + args + QStringList{"--data-dir", dir.path()}); }
    TodoList Items()
    {
        TodoList items;
        EXPECT_TRUE(ReadTodoFile(file, items));
        return items;
    }
};

TEST_F(CliTodo, AddListAndDoneGoThroughTheFile)
{
    CliRun r = Todo({"add", "交电费 😀", "--due", "2026-12-20", "--priority", "4", "--notes", "网上\n营业厅\t缴"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_EQ(Todo({"add", "买菜"}).status, 0);

    TodoList items = Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Subject, QStringLiteral("交电费 😀"));
    EXPECT_EQ(items[0].Priority, tpHighest);
    EXPECT_EQ(items[0].Notes, QStringLiteral("网上\n营业厅\t缴"));
    EXPECT_EQ(items[0].DueDate, 46376.0); // 2026-12-20
    EXPECT_GT(items[0].CreationDate, 46000.0);
    EXPECT_EQ(items[1].Priority, tpNormal);
    EXPECT_EQ(items[1].DueDate, 0.0);

    r = Todo({"done", "2"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    items = Items();
    EXPECT_FALSE(items[0].Complete);
    EXPECT_TRUE(items[1].Complete);
    EXPECT_EQ(items[1].Completion, 100);
    EXPECT_GT(items[1].CompletionDate, 46000.0);

    r = Todo({"list"});
    ASSERT_EQ(r.status, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList first = lines[0].split('\t');
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first.mid(0, 4), (QStringList{"1", "0", "4", "0"}));
    EXPECT_EQ(first[5], "2026-12-20");
    EXPECT_EQ(first[6], QStringLiteral("交电费 😀"));
    EXPECT_EQ(first[7], QStringLiteral("网上\\n营业厅\\t缴"));
    EXPECT_TRUE(lines[1].startsWith("2\t1\t2\t100\t"));
}

TEST_F(CliTodo, EditAndDeleteChangeOnlyTheirItem)
{
    ASSERT_EQ(Todo({"add", "一", "--due", "2026-12-20", "--notes", "旧"}).status, 0);
    ASSERT_EQ(Todo({"add", "二"}).status, 0);
    const TodoList before = Items();

    CliRun r = Todo({"edit", "1", "--subject", "一改 😀", "--priority", "0", "--due", "", "--notes", "新\n行"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    TodoList items = Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Subject, QStringLiteral("一改 😀"));
    EXPECT_EQ(items[0].Priority, tpLowest);
    EXPECT_EQ(items[0].DueDate, 0.0);
    EXPECT_EQ(items[0].Notes, QStringLiteral("新\n行"));
    EXPECT_EQ(items[0].CreationDate, before[0].CreationDate); // still the same item
    EXPECT_EQ(items[1], before[1]);

    r = Todo({"delete", "1"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Items(), TodoList{before[1]});
}

TEST_F(CliTodo, BadRequestsAndDamagedFilesChangeNothing)
{
    ASSERT_EQ(Todo({"add", "一"}).status, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const QList<QStringList> bad = {{"add", "x", "--priority", "5"},
                                    {"add", "x", "--due", "2026-13-40"},
                                    {"add", QString(40000, QChar(0x4E2D))}, // over the 65,535-byte field
                                    {"done", "2"},
                                    {"done", "0"},
                                    {"list", "--priority", "1"},
                                    {"add"},
                                    {"remove", "1"},
                                    {"delete", "2"},
                                    {"edit", "1", "--priority", "9"},
                                    {"add", "x", "--subject", "y"},
                                    {"done", "1", "--notes", "y"}};
    for (const QStringList &args : bad) {
        const CliRun r = Todo(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').left(40).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    // a damaged file is refused for every verb and stays as it was
    const QByteArray damaged("\x05\x00\x00\x00\x0f\x00", 6);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(damaged);
    f.close();
    for (const QStringList &args : {QStringList{"list"}, QStringList{"add", "x"}, QStringList{"done", "1"}}) {
        const CliRun r = Todo(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("损坏"))) << r.err.toStdString();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
}

} // namespace
