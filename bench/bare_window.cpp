// The anchor of the client's start-up figure: a Qt 6 program that shows one
// plain window and ends. It prints "shown" once the window has drawn its first
// frame (its first expose handled: painted and flushed), the moment at which the
// client's tour prints "ready".

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() != QEvent::Expose || !window->isExposed())
            return false;
        window->removeEventFilter(this);
        // The window paints and flushes its frame first; then the report.
        QCoreApplication::sendEvent(window, event);
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::quit();
        return true;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.winId(); // the native window exists from here on
    FirstFrame watcher;
    window.windowHandle()->installEventFilter(&watcher);
    window.show();
    return app.exec();
}
