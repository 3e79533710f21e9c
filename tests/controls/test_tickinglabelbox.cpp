// The box around a ticking label (the status-bar clock, the uptime): a next second that
// only changes digits is not measured again; a text of another shape or font is, and the
// layout makes room when it needs more.
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include "controls/TickingLabelBox.h"

namespace {

// Counts how often the box asks the label for its size.
class CountingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    mutable int Measured = 0;
    QSize sizeHint() const override { return ++Measured, QLabel::sizeHint(); }
    QSize minimumSizeHint() const override { return ++Measured, QLabel::minimumSizeHint(); }
    int heightForWidth(int w) const override { return ++Measured, QLabel::heightForWidth(w); }
};

} // namespace

class TstTickingLabelBox : public QObject
{
    Q_OBJECT
private slots:
    void measuresOnlyANewShape_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("measured");
        const QString date = QStringLiteral("2026年3月8日 星期日  正月二十  ");
        QTest::newRow("next second") << false << date + "10:08:59" << date + "10:09:00" << false;
        QTest::newRow("midnight") << false << date + "23:59:59" << date + "00:00:00" << false;
        QTest::newRow("uptime, next second") << true << "已开机: 3分11秒" << "已开机: 3分12秒" << false;
        QTest::newRow("uptime, one digit more") << true << "已开机: 3分9秒" << "已开机: 3分10秒" << true;
        QTest::newRow("uptime, a unit less") << true << "已开机: 3分59秒" << "已开机: 4分" << true;
        QTest::newRow("another day") << false << date + "23:59:59" << "2026年3月9日 星期一  正月廿一  00:00:00" << true;
    }
    void measuresOnlyANewShape()
    {
        QFETCH(bool, wrap);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, measured);
        QWidget window;
        auto *lay = new QHBoxLayout(&window);
        auto *label = new CountingLabel;
        label->setFont(QFont("DejaVu Sans", 10));
        label->setWordWrap(wrap);
        label->setText(before);
        lay->addWidget(new TickingLabelBox(label, &window));
        lay->addStretch();
        window.resize(600, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The box has measured `before`.
        label->setText(before + " ");
        label->setText(before);
        QCoreApplication::processEvents();
        label->Measured = 0;
        label->setText(after);
        QCoreApplication::processEvents();
        QCOMPARE(label->Measured > 0, measured);
    }

    // More room when the text needs it, and a new font is measured even for a text of the
    // same shape.
    void makesRoomForAWiderText()
    {
        QWidget window;
        auto *lay = new QHBoxLayout(&window);
        auto *label = new CountingLabel("10:08:59");
        label->setFont(QFont("DejaVu Sans", 10));
        auto *box = new TickingLabelBox(label, &window);
        lay->addWidget(box);
        lay->addStretch();
        window.resize(600, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        label->setText("2026年3月8日 星期日  10:08:59");
        QTRY_VERIFY(box->width() >= label->sizeHint().width());
        label->Measured = 0;
        label->setFont(QFont("DejaVu Sans", 16));
        label->setText("2026年3月8日 星期日  10:09:00");
        QTRY_VERIFY(box->width() >= label->sizeHint().width());
        QVERIFY(label->Measured > 0);
    }
};

QTEST_MAIN(TstTickingLabelBox)
#include "test_tickinglabelbox.moc"
