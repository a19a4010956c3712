/*
 * Treats the pages of a QStackedWidget as a history whose last index is the top screen. Screens
 * taken off are deleted here.
 */
#include "root/navigator.h"

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) {}

void Navigator::push(QWidget *screen)
{
    addWidget(screen);
    setCurrentWidget(screen);
    emit topChanged(screen);
}

void Navigator::pop()
{
    // The bottom screen cannot be popped.
    if (count() < 2)
        return;
    QWidget *old = widget(count() - 1);
    setCurrentIndex(count() - 2);
    removeScreen(old);
    emit topChanged(currentWidget());
}

void Navigator::replaceTop(QWidget *screen)
{
    QWidget *old = count() ? widget(count() - 1) : nullptr;
    push(screen);
    if (old)
        removeScreen(old);
}

void Navigator::replaceAll(QWidget *screen)
{
    QList<QWidget *> old;
    // Collected before the push, which would otherwise add the new screen to those being removed.
    for (int i = 0; i < count(); ++i)
        old.append(widget(i));
    push(screen);
    for (QWidget *w : old)
        removeScreen(w);
}

void Navigator::removeScreen(QWidget *screen)
{
    removeWidget(screen);
    // Deleted later: the caller may be a slot of the screen that is going away.
    screen->deleteLater();
}
