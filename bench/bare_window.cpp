// The yardstick for the start-up benchmark: a bare Qt program that shows a
// window of the launcher's size and runs until it is closed. It does nothing
// else, so its time to the first frame is Qt's own start-up.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
