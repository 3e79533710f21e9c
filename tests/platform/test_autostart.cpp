// Launcher entries written for the autostart folder.
#include <gtest/gtest.h>

#include "platform/UAutoStart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(AutoStartTest, ExecValueQuotesAndEscapes)
{
    struct Case
    {
        const char *target, *arguments, *exec;
    } const cases[] = {
        {"/usr/bin/horalune", "Boot", R"("/usr/bin/horalune" Boot)"},
        {"/opt/Hora Lune/horalune", "", R"("/opt/Hora Lune/horalune")"},
        // ", `, $ and \ escaped inside quotes, then \ doubled once more for the file.
        {R"(/a/$x"y`z\w)", "", R"("/a/\\$x\\"y\\`z\\\\w")"},
        {"/a/50%", "--x %u", R"("/a/50%%" --x %%u)"},
        {"/a/h", R"("two words" it's)", R"("/a/h" "two words" "it's")"},
        {"/a/h", "a;b ~ plain", R"("/a/h" "a;b" "~" plain)"},
        {"/a/b\tc", "", R"("/a/b\tc")"}, // a tab stays on the line as an escape
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopExecValue(c.target, c.arguments).toStdString(), c.exec) << c.target << ' ' << c.arguments;
}

class AutoStartFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    QString entry;

    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        entry = dir.path() + "/autostart/Horalune.desktop";
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", oldConfig); }

    QStringList Lines()
    {
        QFile f(entry);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
};

TEST_F(AutoStartFileTest, CreatesAndRemovesEntry)
{
    ASSERT_TRUE(
        ShortcutInSpecialFolder("/opt/Hora Lune/Horalune", "Horalune", "Boot", true, TSpecialFolder::Autostart));
    EXPECT_EQ(Lines(), QStringList({"[Desktop Entry]", "Type=Application", "Name=Horalune",
                                    R"(Exec="/opt/Hora Lune/Horalune" Boot)", "Path=/opt/Hora Lune",
                                    "X-GNOME-Autostart-enabled=true"}));

    // Writing again replaces the entry.
    ASSERT_TRUE(ShortcutInSpecialFolder("/usr/bin/horalune", "Horalune", "Boot", true, TSpecialFolder::Autostart));
    EXPECT_TRUE(Lines().contains(R"(Exec="/usr/bin/horalune" Boot)"));

    EXPECT_TRUE(ShortcutInSpecialFolder("/usr/bin/horalune", "Horalune", "Boot", false, TSpecialFolder::Autostart));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(ShortcutInSpecialFolder("/usr/bin/horalune", "Horalune", "Boot", false, TSpecialFolder::Autostart));
}

TEST_F(AutoStartFileTest, RefusesLinkNamesOutsideTheFolder)
{
    EXPECT_FALSE(ShortcutInSpecialFolder("/usr/bin/horalune", "../Horalune", "Boot", true, TSpecialFolder::Autostart));
    EXPECT_FALSE(ShortcutInSpecialFolder("/usr/bin/horalune", "", "Boot", true, TSpecialFolder::Autostart));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
