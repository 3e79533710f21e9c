// The sound player against a PulseAudio null sink: repeats counted from the player's own
// end events, the formats we ship, one stream for the program, missing files, beeps.
#include "core/Globals.h"
#include "ui/SoundPlayer.h"
#include "tests/support/NullSink.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString SoundsDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../Horalune/Sounds/"); }

} // namespace

class TstSoundPlay : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Sound-server events since the last look; a stream that reached the server shows here.
    QProcess m_events;
    QByteArray m_seen;

    void ForgetEvents()
    {
        m_events.readAllStandardOutput();
        m_seen.clear();
    }
    bool StreamReachedServer()
    {
        m_seen += m_events.readAllStandardOutput();
        return m_seen.contains("'new' on sink-input");
    }

private slots:
    void initTestCase()
    {
        InitPaths(m_home.path());
        // The sound library stands in the program folder, not beside the test.
        LibPath = QStringLiteral(HORALUNE_APP_DIR "/");
        if (!QFile::exists(SoundsDir() + QStringLiteral("Knock/Bell.wav")))
            QSKIP("the sounds are not rendered (build the horalune_sounds target)");
        m_events.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        QVERIFY(m_events.waitForStarted());
        // Wait until the subscription is live: a volume change must be seen.
        QTRY_VERIFY_WITH_TIMEOUT(
            (QProcess::execute(QStringLiteral("pactl"),
                               {QStringLiteral("set-sink-volume"), QStringLiteral("rig"), QStringLiteral("100%")}),
             m_events.waitForReadyRead(1000)),
            20000);
        m_events.readAllStandardOutput();
    }

    void cleanupTestCase()
    {
        m_events.kill();
        m_events.waitForFinished();
    }

    void repeatsCountedFromEndEvents_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("times");
        QTest::newRow("wav x3") << QStringLiteral("普通话/T01.wav") << 3;
        QTest::newRow("mp3 x1") << QStringLiteral("闹铃.mp3") << 1;
        QTest::newRow("wma x2") << QStringLiteral("Stars/T08.wma") << 2;
    }
    void repeatsCountedFromEndEvents()
    {
        QFETCH(QString, file);
        QFETCH(int, times);
        SoundPlayer player;
        QSignalSpy ended(&player, &SoundPlayer::PlayEnded);
        ForgetEvents();
        QVERIFY(player.Play(SoundsDir() + file, times));
        QVERIFY(!player.IsFinished());
        QVERIFY(ended.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(StreamReachedServer(), 10000);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(SoundPlayer::PlayedCount(), times);
        QVERIFY(player.IsFinished());
        QVERIFY(SoundPlayer::Finished());
        // No further play starts on its own after the end.
        QTest::qWait(300);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(SoundPlayer::PlayedCount(), times);
    }

    void stuckOutputEndsThePlay()
    {
        // A suspended sink takes no data: the play must still come to an end, logged. Over
        // and over, so the sound server's buffer cannot take the whole sound and let it end
        // as if it had been heard.
        QVERIFY(QProcess::execute(QStringLiteral("pactl"),
                                  {QStringLiteral("suspend-sink"), QStringLiteral("rig"), QStringLiteral("1")}) == 0);
        SoundPlayer player;
        QSignalSpy ended(&player, &SoundPlayer::PlayEnded);
        QVERIFY(player.Play(SoundsDir() + QStringLiteral("普通话/T05.wav"), 0));
        const bool gotEnd = ended.wait(30000);
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("suspend-sink"), QStringLiteral("rig"), QStringLiteral("0")});
        QVERIFY(gotEnd);
        QVERIFY(player.IsFinished());
        QFile log(LogPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(FromGbk(log.readAll()).contains(QStringLiteral("声音输出没有响应")));
    }

    void playAndWaitReturnsAfterTheEnd()
    {
        SoundPlayer player;
        QVERIFY(player.PlayAndWait(SoundsDir() + QStringLiteral("普通话/T02.wav"), 2));
        QCOMPARE(SoundPlayer::PlayedCount(), 2);
        QVERIFY(player.IsFinished());
    }

    void missingOrBrokenFile()
    {
        SoundPlayer player;
        QVERIFY(!player.Play(m_home.path() + QStringLiteral("/none.mp3"), 1));
        QVERIFY(player.IsFinished());
        QVERIFY(!player.PlayAndWait(m_home.path() + QStringLiteral("/none.mp3"), 1));

        // Not a sound at all: the player reports the end and logs it instead of hanging.
        const QString junk = m_home.path() + QStringLiteral("/junk.mp3");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QSignalSpy ended(&player, &SoundPlayer::PlayEnded);
        if (player.Play(junk, 1))
            QVERIFY(ended.wait(10000));
        QVERIFY(player.IsFinished());
    }

    void oneStreamForTheProgram()
    {
        SoundPlayer first, second;
        QVERIFY(first.Play(SoundsDir() + QStringLiteral("Knock/Bell.wav"), 0));
        QTest::qWait(200);
        QVERIFY(!first.IsFinished());
        QVERIFY(second.Play(SoundsDir() + QStringLiteral("普通话/T03.wav"), 1));
        QVERIFY(first.IsFinished());
        QVERIFY(!second.IsFinished());
        // Stopping the player whose sound was cut off leaves the other one playing.
        first.Stop();
        QVERIFY(!second.IsFinished());
        second.Stop();
        QVERIFY(second.IsFinished());
    }

    void stopEndsAnEndlessSound()
    {
        SoundPlayer player;
        QVERIFY(player.Play(SoundsDir() + QStringLiteral("普通话/T04.wav"), 0));
        // Times 0 keeps playing past the first end.
        QTRY_VERIFY_WITH_TIMEOUT(SoundPlayer::PlayedCount() >= 2, 10000);
        QVERIFY(!player.IsFinished());
        player.Stop();
        QVERIFY(player.IsFinished());
    }

    void beepWaitReturns()
    {
        QElapsedTimer t;
        t.start();
        SpeakerBeepWait(440, 150);
        SpeakerBeep(440, 50);
        QTest::qWait(300);
        QVERIFY(t.isValid());
    }
};

int main(int argc, char **argv)
{
    NullSink sink; // before the application: PULSE_SERVER must be set first
    QCoreApplication app(argc, argv);
    TstSoundPlay t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_soundplayer.moc"
