// A bare Qt window: the yardstick for start-up time and idle memory.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("BareWindow");
    w.resize(740, 520);
    w.show();
    return app.exec();
}
