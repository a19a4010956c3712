#include "root/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

void FirstFrame::notify(QWidget *window, std::function<void()> done)
{
    if (window && !window->windowHandle())
        window->winId();
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed()) {
        done();
        return;
    }
    new FirstFrame(handle, std::move(done));
}

FirstFrame::FirstFrame(QWindow *window, std::function<void()> done)
    : QObject(window), m_window(window), m_done(std::move(done))
{
    window->installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Expose || !m_window->isExposed())
        return false;
    m_window->removeEventFilter(this);
    // The window handles the expose now (it paints and flushes its first frame);
    // the call comes after that, and the event is not delivered a second time.
    QCoreApplication::sendEvent(m_window, event);
    const auto done = std::move(m_done);
    deleteLater();
    done();
    return true;
}
