#pragma once
// A navigation history of whole-window screens: the top one is shown. The login
// screen pushes registration on top, a successful sign-in replaces everything by
// the main shell, sign-out replaces everything by the login screen.

#include <QStackedWidget>

class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    // The nearest navigator that holds `widget` (or nullptr).
    static Navigator *of(const QWidget *widget);

    void push(QWidget *screen);          // on top; the one below keeps its state
    void pop();                          // back to the one below (never below the first)
    void replaceTop(QWidget *screen);    // the top screen goes, `screen` takes its place
    void replaceAll(QWidget *screen);    // the whole history goes: no way back

    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }

signals:
    void topChanged(QWidget *screen);

private:
    void removeScreen(QWidget *screen);
};
