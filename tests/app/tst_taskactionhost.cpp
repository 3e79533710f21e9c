// The program's receivers of due tasks: a task that asks first goes through the count-down
// window to the executor, others run at once; the library warning, error box, chime hook
// and screen rest reach the desktop.
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "Globals.h"
#include "RigMain.h"
#include "UExtLibs.h"
#include "UFrmBlack.h"
#include "UFrmShut.h"
#include "UTaskActionHost.h"
#include "UTaskMgr.h"

namespace {

template <typename W> QList<W *> Windows()
{
    QList<W *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *x = qobject_cast<W *>(w); x && x->isVisible())
            out << x;
    return out;
}

void CloseAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString LogText()
{
    QFile f(LogPath);
    return f.open(QIODevice::ReadOnly) ? FromGbk(f.readAll()) : QString();
}

} // namespace

class TestTaskActionHost : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TTaskMgr> m_mgr;

    TTaskItem Task(const QString &code, const QString &name)
    {
        TTaskItem t;
        t.ID = QStringLiteral("{0D5B2C6E-1A2B-4C3D-8E9F-0A1B2C3D4E5F}");
        t.Name = name;
        t.P(TP::ActionCode) = code;
        return t;
    }

private slots:
    void initTestCase()
    {
        InitPaths(m_dir.path());
        m_mgr = std::make_unique<TTaskMgr>();
        InstallActionReceivers(m_mgr.get());
    }
    void cleanup()
    {
        CloseAll();
        TaskChimeNow = nullptr;
    }

    void askingFirstGoesThroughTheCountDown()
    {
        const QString from = m_dir.filePath(QStringLiteral("源.txt")), to = m_dir.filePath(QStringLiteral("目标.txt"));
        QFile f(from);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("data");
        f.close();
        TTaskItem t = Task(QStringLiteral("26"), QStringLiteral("复制文件"));
        t.P(TP::CopyFileSource) = from;
        t.P(TP::CopyFileTarget) = to;
        t.P(TP::ConfirmFirst) = QStringLiteral("-1");
        t.P(TP::ConfirmSeconds) = QStringLiteral("1");

        m_mgr->RunTask(QStringLiteral("26"), &t, false, QString());
        const auto shut = Windows<TFrmShut>();
        QCOMPARE(shut.size(), 1);
        QVERIFY(!QFileInfo::exists(to));
        QPointer<TFrmShut> w = shut.first();
        w->tmrCountTimer();
        QVERIFY(QFileInfo::exists(to));
        QVERIFY(LogText().contains(QStringLiteral(" 执行任务：复制文件 ") + from + QStringLiteral(" 到 ") + to));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());

        // Without the question it runs at once.
        QFile::remove(to);
        t.P(TP::ConfirmFirst) = QStringLiteral("0");
        m_mgr->RunTask(QStringLiteral("26"), &t, false, QString());
        QVERIFY(QFileInfo::exists(to));
        QVERIFY(Windows<TFrmShut>().isEmpty());
    }

    void runErrorShowsTheBox()
    {
        TTaskItem t = Task(QStringLiteral("29"), QStringLiteral("清理"));
        t.P(TP::DeleteDirPath) = m_dir.filePath(QStringLiteral("没有这个目录"));
        m_mgr->RunTask(QStringLiteral("29"), &t, false, QString());
        const auto boxes = Windows<QMessageBox>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->icon(), QMessageBox::Critical);
        QVERIFY(boxes.first()->windowTitle().isEmpty());
        QVERIFY(boxes.first()->text().startsWith(QStringLiteral("运行任务出错!\r\n清理\r\n")));
    }

    void libraryWarningIsABox()
    {
        QVERIFY(ExtLibWarning);
        ExtLibWarning(QStringLiteral("没有找到附带DLL文件，请确认程序是否完整！"), QStringLiteral("加载DLL失败"));
        const auto boxes = Windows<QMessageBox>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->icon(), QMessageBox::Warning);
        QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("加载DLL失败"));
    }

    void chimeGoesToItsHook()
    {
        int chimes = 0;
        TTaskItem t = Task(QStringLiteral("12"), QStringLiteral("报时"));
        m_mgr->RunTask(QStringLiteral("12"), &t, false, QString()); // no hook yet: nothing
        TaskChimeNow = [&] { ++chimes; };
        m_mgr->RunTask(QStringLiteral("12"), &t, false, QString());
        QCOMPARE(chimes, 1);
    }

    void screenRestShowsItsWindow()
    {
        TTaskItem t = Task(QStringLiteral("13"), QStringLiteral("休息"));
        t.P(TP::RestSeconds) = QStringLiteral("60");
        t.P(TP::RestAlpha) = QStringLiteral("60");
        m_mgr->RunTask(QStringLiteral("13"), &t, false, QString());
        const auto rest = Windows<TFrmBlack>();
        QCOMPARE(rest.size(), 1);
        QCOMPARE(rest.first()->RestCount, 60);
        QCOMPARE(rest.first()->Alpha(), 102);
        QVERIFY(!rest.first()->InputBlocked());
    }
};

HORALUNE_RIG_TEST_MAIN(TestTaskActionHost)
#include "tst_taskactionhost.moc"
