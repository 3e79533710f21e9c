// The time chime on an injected clock: what each type plays at the full and half hour,
// the hour range, pause, star voices, 12-hour speech, the volume limit and the tick that
// runs again while an announcement plays.
#include "core/UCfgMgr.h"
#include "tasks/UChime.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

struct FakeSounds : IChimeSounds
{
    QStringList played;
    std::function<void()> during;
    void PlayVoice(const QString &file) override { Add(file.section(QLatin1Char('/'), -2)); }
    void PlayFile(const QString &file, int times) override
    {
        Add(file.section(QLatin1Char('/'), -2) + QStringLiteral(" x") + QString::number(times));
    }
    void Beep(int f, int d) override { Add(QStringLiteral("beep %1 %2").arg(f).arg(d)); }
    void Add(const QString &s)
    {
        played << s;
        if (during)
            during();
    }
};

struct FakeVolume : IChimeVolume
{
    bool available = true;
    int volume = 40000;
    QList<int> set;
    bool GetVol(int &v) override
    {
        v = volume;
        return available;
    }
    void SetVol(int v) override { set << v; }
};

class ChimeTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TCfgMgr cfg{dir.path() + "/Config.ini", dir.path() + "/Desk.dat"};
    FakeSounds sounds;
    FakeVolume volume;
    TChime chime{&cfg, &sounds, &volume, "/app/"};
    QDateTime now;

    void SetUp() override
    {
        chime.Now = [this] { return now; };
        cfg.WriteString("Report", "SndSchemesText", "普通话");
    }
    // Runs the check at hh:mm (a fresh minute each time) and answers what was played.
    QString At(int h, int m)
    {
        sounds.played.clear();
        chime.LastMinute.clear();
        now = QDateTime(QDate(2024, 5, 1), QTime(h, m, 0));
        chime.ChimeCheck();
        return sounds.played.join(", ");
    }
};

TEST_F(ChimeTest, VoiceAtTheFullHalfAndOtherMinutes)
{
    cfg.WriteBool("Report", "UseStars", false);
    EXPECT_EQ(At(10, 0), "普通话/T10.wav, 普通话/TH.wav");
    EXPECT_EQ(At(10, 30), "普通话/T10.wav, 普通话/TH.wav, 普通话/T03.wav, 普通话/T10.wav, 普通话/TM.wav");
    EXPECT_EQ(At(10, 15), "");
    EXPECT_EQ(At(0, 0), "普通话/T00.wav, 普通话/TH.wav");
    EXPECT_EQ(At(23, 0), "普通话/T02.wav, 普通话/T10.wav, 普通话/T03.wav, 普通话/TH.wav");
    EXPECT_EQ(At(8, 0), "普通话/T08.wav, 普通话/TH.wav");
}

TEST_F(ChimeTest, TwelveHourSpeech)
{
    cfg.WriteBool("Report", "UseStars", false);
    EXPECT_EQ(At(14, 0), "普通话/T10.wav, 普通话/T04.wav, 普通话/TH.wav");
    cfg.WriteBool("Report", "is24", false);
    EXPECT_EQ(At(14, 0), "普通话/T02.wav, 普通话/TH.wav");
    EXPECT_EQ(At(12, 0), "普通话/T10.wav, 普通话/T02.wav, 普通话/TH.wav");
    EXPECT_EQ(At(23, 0), "普通话/T10.wav, 普通话/T01.wav, 普通话/TH.wav");
}

TEST_F(ChimeTest, ChimeNowSpeaksMinutes)
{
    now = QDateTime(QDate(2024, 5, 1), QTime(10, 17, 40));
    chime.ChimeNow(false);
    EXPECT_EQ(sounds.played.join(", "), "普通话/T10.wav, 普通话/TH.wav, 普通话/T10.wav, 普通话/T07.wav, 普通话/TM.wav");
    sounds.played.clear();
    now = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    chime.ChimeNow(false);
    EXPECT_EQ(sounds.played.join(", "), "普通话/T09.wav, 普通话/TH.wav, 普通话/T00.wav, 普通话/T05.wav, 普通话/TM.wav");
}

TEST_F(ChimeTest, StarsOnlyOnTheFullHour)
{
    // Stars are on by default: the full hour plays only the star voice, whatever the type.
    cfg.WriteInteger("Report", "Type", 1);
    cfg.WriteString("Report", "SndSchemesText", "Bell.wav");
    EXPECT_EQ(At(10, 0), "Stars/T10.wma x1");
    EXPECT_EQ(At(0, 0), "Stars/T00.wma x1");
    EXPECT_EQ(At(10, 30), "Knock/Bell.wav x1");
}

TEST_F(ChimeTest, EachType)
{
    struct Case
    {
        int type, h, m;
        const char *expect;
    };
    cfg.WriteBool("Report", "UseStars", false);
    cfg.WriteString("Report", "SndFile", "/music/ding.mp3");
    cfg.WriteInteger("Report", "Frq", 750);
    cfg.WriteInteger("Report", "Dur", 300);
    const Case cases[] = {
        {1, 10, 0, "Knock/Bell.wav x10"},
        {1, 12, 0, "Knock/Bell.wav x12"},
        {1, 0, 0, "Knock/Bell.wav x12"},
        {1, 13, 0, "Knock/Bell.wav x1"},
        {1, 12, 30, "Knock/Bell.wav x1"},
        {1, 10, 15, ""},
        {2, 10, 0, "beep 750 300"},
        {2, 10, 30, "beep 750 300"},
        {3, 10, 0, "music/ding.mp3 x1"},
        {3, 10, 30, "music/ding.mp3 x1"},
        {3, 10, 15, ""},
    };
    for (const Case &c : cases) {
        cfg.WriteInteger("Report", "Type", c.type);
        cfg.WriteString("Report", "SndSchemesText", c.type == 1 ? "Bell.wav" : "普通话");
        EXPECT_EQ(At(c.h, c.m), c.expect) << "type " << c.type << " at " << c.h << ":" << c.m;
    }
}

TEST_F(ChimeTest, SwitchesRangeAndPause)
{
    cfg.WriteInteger("Report", "Type", 2);
    cfg.WriteBool("Report", "UseStars", false);
    cfg.WriteBool("Report", "RLimit", true);
    cfg.WriteString("Report", "RLimit1", "8");
    cfg.WriteString("Report", "RLimit2", "22");
    EXPECT_EQ(At(23, 0), "");
    EXPECT_EQ(At(7, 30), "");
    EXPECT_EQ(At(22, 30), "beep 200 100");
    EXPECT_EQ(At(8, 0), "beep 200 100");
    cfg.WriteBool("Report", "RLimit", false);
    cfg.WriteBool("Report", "ZDBS", false);
    EXPECT_EQ(At(10, 0), "");
    EXPECT_EQ(At(10, 30), "beep 200 100");
    cfg.WriteBool("Report", "BDBS", false);
    EXPECT_EQ(At(10, 30), "");
    cfg.WriteBool("Report", "ZDBS", true);
    cfg.WriteBool("General", "Pause", true);
    EXPECT_EQ(At(10, 0), "");
    EXPECT_EQ(At(10, 30), "");
}

TEST_F(ChimeTest, OncePerMinuteAndNotAgainWhilePlaying)
{
    cfg.WriteInteger("Report", "Type", 2);
    now = QDateTime(QDate(2024, 5, 1), QTime(10, 30, 0));
    // Ticks that run while the sound plays find the same minute.
    int nested = 0;
    sounds.during = [&] {
        ++nested;
        now = now.addSecs(1);
        chime.ChimeCheck();
    };
    chime.ChimeCheck();
    EXPECT_EQ(sounds.played.size(), 1);
    EXPECT_EQ(nested, 1);
    sounds.during = nullptr;
    now = QDateTime(QDate(2024, 5, 1), QTime(10, 30, 45));
    chime.ChimeCheck();
    EXPECT_EQ(sounds.played.size(), 1);
}

TEST_F(ChimeTest, VolumeLimitSetsAndRestores)
{
    cfg.WriteInteger("Report", "Type", 2);
    cfg.WriteBool("Report", "IsVolLimit", true);
    cfg.WriteInteger("Report", "ReportVol", 50);
    At(10, 30);
    EXPECT_EQ(volume.set, (QList<int>{32767, 40000}));
    // A volume that cannot be read is not "restored" to silence.
    volume.set.clear();
    volume.available = false;
    cfg.WriteInteger("Report", "ReportVol", -5);
    At(11, 30);
    EXPECT_EQ(volume.set, (QList<int>{0}));
}

} // namespace
