#pragma once
// Calls back once a top-level window has drawn its first frame: the first expose
// that finds the window on screen has been handled (the widgets painted and the
// backing store flushed), not merely show() called. The watcher goes with the
// call, or with the window when it never gets that far.

#include <QObject>

#include <functional>

class QWidget;
class QWindow;

class FirstFrame : public QObject {
    Q_OBJECT
public:
    // `done` runs once, on the window's thread; at once when the window is
    // exposed already. The native window is created here if it does not exist yet.
    static void notify(QWidget *window, std::function<void()> done);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrame(QWindow *window, std::function<void()> done);

    QWindow *m_window;
    std::function<void()> m_done;
};
