#pragma once
// A navigation history of whole-window screens: the top one is shown. The login
// screen pushes registration on top, a successful sign-in replaces everything by
// the main shell, sign-out replaces everything by the login screen. Screens
// reach it as their ScreenStack.

#include "ui/screen_stack.h"

#include <QStackedWidget>

class Navigator : public QStackedWidget, public ScreenStack {
    Q_OBJECT
    Q_INTERFACES(ScreenStack)
public:
    explicit Navigator(QWidget *parent = nullptr);

    void push(QWidget *screen) override;
    void pop() override;
    void replaceTop(QWidget *screen) override;
    void replaceAll(QWidget *screen) override;

    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }

signals:
    void topChanged(QWidget *screen);

private:
    void removeScreen(QWidget *screen);
};
