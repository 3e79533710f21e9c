// Task-list columns follow the list's width; date and time columns are never cut; a
// column the user dragged keeps its width.
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "controls/ColumnWidthFitter.h"

class TstColumnFit : public QObject
{
    Q_OBJECT

    static int textWidth(QTreeWidget &list, int column)
    {
        int w = list.header()->fontMetrics().horizontalAdvance(list.headerItem()->text(column));
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            w = qMax(w, list.fontMetrics().horizontalAdvance(list.topLevelItem(i)->text(column)));
        return w;
    }

private slots:
    void widths_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QList<int>>("expected");
        // Weights 1,1,2 for columns 0, 1, 3; column 2 needs 100 of text.
        QTest::newRow("room to share") << 500 << QList<int>{100, 100, 100, 200};
        QTest::newRow("rounding fills the grid") << 503 << QList<int>{100, 100, 100, 203};
        QTest::newRow("too narrow: text column whole, others at the minimum") << 90 << QList<int>{24, 24, 100, 24};
    }
    void widths()
    {
        QFETCH(int, client);
        QFETCH(QList<int>, expected);
        QCOMPARE(ColumnWidthFitter::Widths(client, {1, 1, 5, 2}, {2}, {0, 0, 100, 0}), expected);
    }

    // A column held at its own minimum (its heading) leaves the rest to the others.
    void ownMinimumsTakeTheirRoomFirst()
    {
        // Rest 200 by weights 1,1,2 would give column 0 only 50.
        QCOMPARE(ColumnWidthFitter::Widths(300, {1, 1, 5, 2}, {2}, {0, 0, 100, 0}, 24, {80, 0, 0, 0}),
                 (QList<int>{80, 40, 100, 80}));
        // Too narrow for all: every minimum holds and the grid scrolls.
        QCOMPARE(ColumnWidthFitter::Widths(150, {1, 1, 5, 2}, {2}, {0, 0, 100, 0}, 24, {80, 30, 0, 0}),
                 (QList<int>{80, 30, 100, 24}));
    }

    void followsResizeUntilTheUserDrags()
    {
        QTreeWidget list;
        list.setHeaderLabels({"任务名称", "类型", "下次运行", "分类"});
        for (int i = 0; i < 5; ++i)
            list.addTopLevelItem(new QTreeWidgetItem({"喝水", "提醒", "2026-12-13 08:00:00", "默认"}));
        auto *fit = new ColumnWidthFitter(&list, {110, 70, 110, 70}, {2});
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int date = textWidth(list, 2);
        for (int width : {300, 520, 1200, 400}) {
            list.resize(width, 200);
            QCoreApplication::processEvents();
            QVERIFY2(list.header()->sectionSize(2) >= date, qPrintable(QString::number(width)));
            int sum = 0;
            for (int c = 0; c < 4; ++c)
                sum += list.header()->sectionSize(c);
            if (list.viewport()->width() >= sum - 1) // wide enough: the grid is filled
                QCOMPARE(sum, list.viewport()->width());
        }

        // The user drags the first column wider; the widths are theirs from now on.
        QWidget *hv = list.header()->viewport();
        const QPoint edge(list.header()->sectionViewportPosition(0) + list.header()->sectionSize(0) - 1, 5);
        QTest::mousePress(hv, Qt::LeftButton, {}, edge);
        QMouseEvent move(QEvent::MouseMove, edge + QPoint(40, 0), hv->mapToGlobal(edge + QPoint(40, 0)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(hv, &move);
        QTest::mouseRelease(hv, Qt::LeftButton, {}, edge + QPoint(40, 0));
        QVERIFY(fit->UserSized());
        const int dragged = list.header()->sectionSize(0);
        list.resize(900, 200);
        QCoreApplication::processEvents();
        QCOMPARE(list.header()->sectionSize(0), dragged);
    }

    // The measured text widths are kept between resizes: a longer text, however it came,
    // still widens its column at the next fit.
    void aLongerTextWidensItsColumn()
    {
        for (bool asNewRow : {false, true}) {
            QTreeWidget list;
            list.setHeaderLabels({"任务名称", "类型", "下次运行", "分类"});
            list.addTopLevelItem(new QTreeWidgetItem({"喝水", "提醒", "08:00", "默认"}));
            auto *fit = new ColumnWidthFitter(&list, {110, 70, 110, 70}, {2});
            list.resize(600, 200);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            const int before = list.header()->sectionSize(2);
            const QString longer = QStringLiteral("2026-12-13 08:00:00 每周一三五");
            if (asNewRow)
                list.addTopLevelItem(new QTreeWidgetItem({"开会", "提醒", longer, "默认"}));
            else
                list.topLevelItem(0)->setText(2, longer);
            list.resize(620, 200);
            QCoreApplication::processEvents();
            fit->Fit();
            QVERIFY2(list.header()->sectionSize(2) > before, asNewRow ? "new row" : "changed text");
            QVERIFY(list.header()->sectionSize(2) >= textWidth(list, 2));
        }
    }
};

QTEST_MAIN(TstColumnFit)
#include "test_columnwidthfitter.moc"
