// The analog clock: frames at an injected instant (image hands scale with the face, a
// missing hand picture is logged once and keeps the last picture), the second hand once per
// wall-clock second, the frame kept between seconds equal to one composed whole, and the
// settings dialog (choice by stored name, every shown key written, Cancel after a preview).
// With HORALUNE_SHOTS and an X display it takes pictures of every face with every hand
// style at three zooms.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include "core/Globals.h"
#include "core/ConfigStore.h"
#include "core/TimeZones.h"
#include "desk/DeskWidgetManager.h"
#include "desk/clock/AnalogClockFace.h"
#include "desk/clock/ClockSkinFiles.h"
#include "desk/clock/AnalogClockSettingsDialog.h"
#include "desk/clock/AnalogClockWidget.h"
#include "platform/RootBackground.h"
#include "tests/support/AppTestEnv.h"

namespace {

// A fixed local instant.
QDateTime At(int h, int m, int s) { return QDateTime(QDate(2026, 3, 8), QTime(h, m, s)); }

// Opaque pixels of a frame farther than `radius` from its centre.
int PixelsBeyond(const QImage &frame, double radius)
{
    int n = 0;
    const QPointF c(frame.width() / 2.0, frame.height() / 2.0);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qAlpha(frame.pixel(x, y)) > 0 && std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y()) > radius)
                ++n;
    return n;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstFrmClock : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    DeskWidgetManager *m_mgr = nullptr;

    void resetDesk(const QByteArray &sectionBody = QByteArray())
    {
        QFile f(DeskPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[{C1}]\r\nWndType=0\r\nLeft=40\r\nTop=40\r\n" + ToGbk(QString::fromUtf8(sectionBody)));
        f.close();
        delete CfgMgr;
        CfgMgr = new ConfigStore();
    }

private slots:
    void initTestCase()
    {
        UseScratchDataFolder(m_dir);
        ResPath = QStringLiteral(HORALUNE_APP_DIR "/");
        CfgMgr = new ConfigStore();
        m_mgr = new DeskWidgetManager(nullptr, this);
        RegisterClockKind(*m_mgr);
        QVERIFY2(!ClockSkinNames(QString(), "png").isEmpty(), "the clock faces are drawn at build time");
    }

    void init() { resetDesk(); }

    // A clock whose zone was never chosen takes the system's zone (both desk clocks agree);
    // a chosen zone stays, whatever the system's.
    void newClockTakesTheSystemZone_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("zone");
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << QByteArray() << ZoneNames().at(63);
        QTest::newRow("London") << QByteArray("Europe/London") << QByteArray() << ZoneNames().at(28);
        QTest::newRow("chosen") << QByteArray("Europe/London") << QByteArray("TimeZoneIdx=4\r\nTimeZone=") + ZoneNames().at(4).toUtf8()
                                << ZoneNames().at(4);
    }
    void newClockTakesTheSystemZone()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QByteArray, stored);
        QFETCH(QString, zone);
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", tz);
        auto restore = qScopeGuard([&] { oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz); });
        resetDesk(stored);
        AnalogClockWidget clock(m_mgr, "{C1}");
        QCOMPARE(ZoneIndexOfName(CfgMgr->ReadDeskString("{C1}", DeskKey::ClkTimeZone)), ZoneIndexOfName(zone));
        AnalogClockSettingsDialog dlg(&clock, "{C1}");
        QCOMPARE(dlg.cbTimeZone->currentIndex(), ZoneIndexOfName(zone));
    }

    // Image hands against the face: a 200 face at zoom 50 is 100 wide and its hands stay on
    // it (scaled with the face, not by HandR over the zoomed half width).
    void imageHandsScaleWithTheFace()
    {
        AnalogClockLook look = ReadClockLook("{C1}");
        QCOMPARE(look.HandStr, QString("时尚"));
        const QImage face = QImage(ClockFile("极简.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage blank(face.size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        const ClockHandSkin hands = LoadHandSkin(look.HandStr);
        QVERIFY(hands.Error.isEmpty());
        look.Alpha = 0;
        for (int zoom : {50, 100, 150}) {
            look.Zoom = zoom;
            const QImage frame = ComposeClock(look, blank, hands, At(10, 8, 30));
            QCOMPARE(frame.size(), face.size() * zoom / 100);
            // HandR 40 of a 100 half width: the longest hand reaches 40 % of the frame.
            QCOMPARE(PixelsBeyond(frame, frame.width() * 0.45), 0);
            QVERIFY(PixelsBeyond(frame, frame.width() * 0.30) > 0);
        }
    }

    // Drawn hands at 15:30:00: minute straight down, hour between 3 and 4.
    void drawnHandsPointRight()
    {
        resetDesk("HandStyle=0\r\nAlpha=0\r\nTimeZone=\r\n");
        AnalogClockLook look = ReadClockLook("{C1}");
        QVERIFY(!look.ImageHands());
        QVERIFY(!look.ShowSec); // drawn hands hide the second hand by default
        QImage face(200, 200, QImage::Format_ARGB32_Premultiplied);
        face.fill(Qt::white);
        // A zone at UTC all year, so the machine's own zone does not matter.
        look.TimeZone = ZoneNames()[27];
        const QImage frame =
            ComposeClock(look, face, ClockHandSkin(), QDateTime(QDate(2026, 1, 5), QTime(15, 30), Qt::UTC));
        // Minute (blue, radius 100 - 60 + 32 = 72) straight down; hour (green, 64) at 105 degrees.
        QCOMPARE(frame.pixelColor(100, 165).blue(), 255);
        QCOMPARE(frame.pixelColor(100, 165).red(), 0);
        QCOMPARE(frame.pixelColor(100, 35), QColor(Qt::white));
        const QPoint hourEnd(100 + 60, 100 + 16); // 56/64 of the way to (162, 117)
        QVERIFY(frame.pixelColor(hourEnd).green() > 100 && frame.pixelColor(hourEnd).red() < 100);
    }

    void missingHandPictureIsLoggedOnceAndKeepsTheLastPicture()
    {
        QDir().mkpath(AppPath + "Clock/Hand");
        QFile ini(AppPath + "Clock/Hand/坏.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Hand]\r\nH=none.png\r\n");
        ini.close();
        resetDesk("HandStyle=1\r\nHandStr=时尚\r\n");
        QFile::remove(LogPath);
        AnalogClockWidget clock(m_mgr, "{C1}");
        clock.Now = [] { return At(10, 8, 30); };
        clock.show();
        QCOMPARE(clock.FramesDrawn, 1);
        const QImage good = clock.Buffer;
        CfgMgr->WriteDeskString("{C1}", "HandStr", "坏");
        clock.DeskMessage(WM_DWRELOAD);
        clock.DrawClock();
        QCOMPARE(clock.FramesDrawn, 1);
        QCOMPARE(clock.Buffer, good);
        const QString log = FromGbk(FileBytes(LogPath));
        QCOMPARE(log.count("时钟发生异常！"), 1);
        QVERIFY(log.contains("none.png"));
        QDir(AppPath + "Clock").removeRecursively();
    }

    // The second hand moves once per wall-clock second: 60 frames, one for each second.
    void secondHandOncePerWallSecond()
    {
        AnalogClockWidget clock(m_mgr, "{C1}");
        QList<qint64> seconds;
        connect(&clock, &AnalogClockWidget::frameDrawn, this,
                [&](const QDateTime &shown) { seconds << shown.toSecsSinceEpoch(); });
        clock.show();
        const int wanted = qEnvironmentVariableIntValue("HORALUNE_CLOCK_SECONDS") > 0
                               ? qEnvironmentVariableIntValue("HORALUNE_CLOCK_SECONDS")
                               : 60;
        QTRY_VERIFY_WITH_TIMEOUT(seconds.size() > wanted, (wanted + 10) * 1000);
        for (int i = 1; i < seconds.size(); ++i)
            QCOMPARE(seconds[i] - seconds[i - 1], qint64(1));
        QCOMPARE(clock.FramesDrawn, int(seconds.size()));
    }

    // The clock keeps its frame and each second redraws only where the hands move: every
    // frame it shows is still the one composed whole for its instant, across a minute, an
    // hour and midnight (the date on the face), a jump of the system clock, a preview of the
    // look and a reload of other hands.
    void keptFrameEqualsAWholeFrame_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("reloadKey");
        QTest::addColumn<QString>("reloadValue");
        QTest::newRow("image hands") << QByteArray() << "HandStr" << "箭头";
        QTest::newRow("drawn hands, date") << QByteArray("HandStyle=0\r\nShowSec=1\r\nShowDate=1\r\nShowAP=1\r\nSW=3\r\n")
                                           << "MClr" << "clRed";
        QTest::newRow("zoom, alpha, city") << QByteArray("HandStr=经典\r\nZoom=73\r\nAlpha=45\r\nShowCity=1\r\nCityName=Ab\r\nShowDate=1\r\n")
                                           << "HandR" << "60";
    }
    void keptFrameEqualsAWholeFrame()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, reloadKey);
        QFETCH(QString, reloadValue);
        resetDesk(section);
        AnalogClockWidget clock(m_mgr, "{C1}");
        QDateTime now = At(23, 58, 57);
        clock.Now = [&] { return now; };
        clock.show();
        auto wholeFrame = [&] {
            const AnalogClockLook &look = clock.Look();
            const QImage face = LayeredDeskWidget::LoadGPImage(ClockFile(look.BackImg + ".png"))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            return ComposeClock(look, face, look.ImageHands() ? LoadHandSkin(look.HandStr) : ClockHandSkin(), now);
        };
        QList<QDateTime> instants;
        for (int i = 1; i <= 66; ++i)
            instants << At(23, 58, 57).addSecs(i);
        instants << instants.last().addSecs(7 * 60 + 13) << instants.last().addSecs(-3600);
        for (const QDateTime &t : std::as_const(instants)) {
            now = t;
            clock.DrawClock();
            QVERIFY2(clock.Buffer == wholeFrame(), qPrintable(t.toString(Qt::ISODate)));
        }
        {
            AnalogClockSettingsDialog dlg(&clock, "{C1}");
            dlg.TrackBar1->setValue(dlg.TrackBar1->value() + 20);
            now = now.addSecs(1);
            clock.DrawClock();
            QVERIFY(clock.Buffer == wholeFrame());
            dlg.btnCancel->click();
        }
        // Another clock's settings applied: this one reloads its look.
        CfgMgr->WriteDeskString("{C1}", reloadKey, reloadValue);
        clock.DeskMessage(WM_DWRELOAD);
        QCOMPARE(CfgMgr->ReadDeskString("{C1}", reloadKey, ""), reloadValue);
        now = now.addSecs(1);
        clock.DrawClock();
        QVERIFY(clock.Buffer == wholeFrame());
    }

    // Stored positions that our lists lack: the stored names choose; Apply writes both.
    void dialogChoosesByStoredNameAndWritesEveryShownKey()
    {
        resetDesk("Back=25\r\nBackImg=罗马\r\nTimeZone=" + DefaultZoneName().toUtf8() + "\r\nTimeZoneIdx=3\r\n");
        AnalogClockWidget clock(m_mgr, "{C1}");
        AnalogClockSettingsDialog dlg(&clock, "{C1}");
        QCOMPARE(dlg.cbClockBack->currentText(), QString("罗马"));
        QCOMPARE(dlg.cbHandStyle->currentText(), QString("时尚"));      // HandStyle missing: by HandStr
        QCOMPARE(dlg.cbTimeZone->currentIndex(), DefaultTimeZoneIndex); // the stored name wins over a stray position
        QVERIFY(dlg.chkShowSec->isChecked());
        QVERIFY(dlg.Apply());
        auto read = [](const char *key) { return CfgMgr->ReadDeskString("{C1}", key, "<none>"); };
        QCOMPARE(read("Back"), QString::number(dlg.cbClockBack->currentIndex()));
        QCOMPARE(read("BackImg"), QString("罗马"));
        QCOMPARE(read("HandStr"), QString("时尚"));
        QCOMPARE(read("HandStyle"), QString::number(dlg.cbHandStyle->currentIndex()));
        QCOMPARE(read("TimeZone"), DefaultZoneName()); // with its four tabs
        QCOMPARE(read("TimeZoneIdx"), QString("63"));
        QCOMPARE(read("HL"), QString("10"));
        QCOMPARE(read("HW"), QString("7"));
        QCOMPARE(read("OLength"), QString("2"));
        QCOMPARE(read("ShowSec"), QString("-1"));
        QCOMPARE(read("Zoom"), QString("100"));
        // On disk as well.
        QVERIFY(ToGbk(DefaultZoneName()).size() > 0);
        QVERIFY(FileBytes(DeskPath).contains(ToGbk(DefaultZoneName())));

        // Choosing drawn hands stores "自定义" at position 0; the clock then hides its
        // second hand only if told to (the dialog wrote ShowSec).
        dlg.cbHandStyle->setCurrentIndex(0);
        QVERIFY(dlg.Apply());
        QCOMPARE(read("HandStyle"), QString("0"));
        QCOMPARE(read("HandStr"), QString("自定义"));
        QVERIFY(ReadClockLook("{C1}").ShowSec);
    }

    void cancelAfterPreviewRestoresTheClock()
    {
        resetDesk("Alpha=10\r\nZoom=100\r\n");
        AnalogClockWidget clock(m_mgr, "{C1}");
        clock.Now = [] { return At(10, 8, 30); };
        clock.show();
        const QSize before = clock.Buffer.size();
        {
            AnalogClockSettingsDialog dlg(&clock, "{C1}");
            dlg.TrackBar2->setValue(50);
            QCOMPARE(clock.Buffer.size(), before / 2);
            QCOMPARE(clock.Look().Zoom, 50);
            dlg.btnCancel->click();
        }
        QCOMPARE(clock.Buffer.size(), before);
        QCOMPARE(clock.Look().Zoom, 100);
        QCOMPARE(CfgMgr->ReadDeskString("{C1}", "Zoom", ""), QString("100"));
    }

    void shots()
    {
        const QString dir = qEnvironmentVariable("HORALUNE_SHOTS");
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb")
            QSKIP("HORALUNE_SHOTS and an X display give the pictures");
        const QString tag = qEnvironmentVariable("HORALUNE_SHOTS_TAG", "plain");
        // A wallpaper with a gradient, so the pictures show what shines through.
        QImage wall(1600, 1600, QImage::Format_RGB32);
        {
            QPainter p(&wall);
            QLinearGradient g(0, 0, 1600, 1600);
            g.setColorAt(0, QColor(40, 110, 170));
            g.setColorAt(1, QColor(190, 120, 60));
            p.fillRect(wall.rect(), g);
        }
        QVERIFY(SetRootBackground(wall.constBits(), wall.width(), wall.height(), int(wall.bytesPerLine())));
        const QStringList faces = ClockSkinNames(QString(), "png");
        const QStringList styles = QStringList{"自定义"} + ClockSkinNames("Hand", "ini");
        for (int zoom : {50, 100, 150}) {
            QList<AnalogClockWidget *> clocks;
            const int cell = 200 * zoom / 100 + 8;
            for (int s = 0; s < styles.size(); ++s)
                for (int f = 0; f < faces.size(); ++f) {
                    const QString section = QString("{S%1-%2}").arg(s).arg(f);
                    CfgMgr->WriteDeskInteger(section, "Left", 8 + f * cell);
                    CfgMgr->WriteDeskInteger(section, "Top", 8 + s * cell);
                    CfgMgr->WriteDeskString(section, "BackImg", faces[f]);
                    CfgMgr->WriteDeskInteger(section, "HandStyle", s);
                    CfgMgr->WriteDeskString(section, "HandStr", styles[s]);
                    CfgMgr->WriteDeskInteger(section, "Zoom", zoom);
                    CfgMgr->WriteDeskInteger(section, "Alpha", 0);
                    CfgMgr->WriteDeskBool(section, "ShowSec", true);
                    CfgMgr->WriteDeskBool(section, "ShowDate", s == 1);
                    CfgMgr->WriteDeskBool(section, "ShowCity", s == 2);
                    CfgMgr->WriteDeskString(section, "CityName", "Beijing");
                    auto *clock = new AnalogClockWidget(m_mgr, section);
                    // 10:08:30 on the clocks' own (default) zone.
                    clock->Now = [] {
                        return QDateTime(QDate(2026, 3, 8), QTime(10, 8, 30), QTimeZone("Asia/Shanghai"));
                    };
                    clock->LoadSettings();
                    clock->move(8 + f * cell, 8 + s * cell);
                    clock->show();
                    clocks << clock;
                }
            QTest::qWait(1500);
            QCOMPARE(QProcess::execute("import",
                                       {"-window", "root", QString("%1/clock-%2-zoom%3.png").arg(dir, tag).arg(zoom)}),
                     0);
            qDeleteAll(clocks);
        }
        // The dialog, on both of its pages.
        AnalogClockWidget clock(m_mgr, "{C1}");
        AnalogClockSettingsDialog dlg(&clock, "{C1}");
        dlg.move(40, 40);
        dlg.show();
        for (int page = 0; page < dlg.Pages->count(); ++page) {
            dlg.Pages->setCurrentIndex(page);
            QTest::qWait(500);
            QCOMPARE(
                QProcess::execute("import", {"-window", "root", QString("%1/clock-dialog-%2.png").arg(dir).arg(page)}),
                0);
        }
    }
};

QTEST_MAIN(TstFrmClock)
#include "test_analogclockwidget.moc"
