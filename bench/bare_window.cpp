// The anchor of the client's start-up figure: a Qt 6 program that shows one
// plain window and ends. It prints "shown" once the window is on screen (its
// first expose), as the client's tour prints "ready" once its first screen is.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {
class FirstExpose : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            std::printf("shown\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        }
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.winId(); // the native window exists from here on
    FirstExpose watcher;
    window.windowHandle()->installEventFilter(&watcher);
    window.show();
    return app.exec();
}
