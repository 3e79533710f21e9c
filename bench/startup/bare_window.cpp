// A bare Qt window: the yardstick for start-up time and idle memory. With the argument
// "cjk" it also shows one line of Chinese text, so the cost of loading a CJK font can
// be told apart from the program's own.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("BareWindow");
    w.resize(740, 520);
    if (argc > 1 && QByteArray(argv[1]) == "cjk")
        new QLabel(QString::fromUtf8("2026年12月12日 星期六 农历十月廿四"), &w);
    w.show();
    return app.exec();
}
