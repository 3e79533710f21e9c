// A QtTest main that uses the rig's X display when the rig runs, so the window tests see
// a real X server (grabs, root window, screen capture); offscreen otherwise.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QtTest>

inline bool OnRigDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Saves the whole X screen with `import` when HORALUNE_SHOT_DIR names a folder.
inline void ShotForReview(const QString &name)
{
    const QString dir = qEnvironmentVariable("HORALUNE_SHOT_DIR");
    if (dir.isEmpty() || !OnRigDisplay())
        return;
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), dir + u'/' + name + QStringLiteral(".png")});
}

#define HORALUNE_RIG_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (qEnvironmentVariableIsSet("HORALUNE_RIG") && !qEnvironmentVariableIsEmpty("DISPLAY"))                      \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                                         \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
