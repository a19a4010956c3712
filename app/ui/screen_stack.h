#pragma once
// What a screen may ask of the navigation history that shows it: open a screen
// on top of itself, go back, or be replaced. The root's Navigator implements
// it; a screen finds the one that holds it with ScreenStack::of(this) and never
// needs to know the root.
//
//   if (ScreenStack *stack = ScreenStack::of(this))
//       stack->push(new RegistrationScreen());

#include <QObject>

class QWidget;

class ScreenStack {
public:
    virtual ~ScreenStack() = default;

    // The nearest screen stack among the ancestors of `widget` (or nullptr).
    static ScreenStack *of(const QWidget *widget);

    virtual void push(QWidget *screen) = 0;        // on top; the one below keeps its state
    virtual void pop() = 0;                        // back to the one below (never below the first)
    virtual void replaceTop(QWidget *screen) = 0;  // the top screen goes, `screen` takes its place
    virtual void replaceAll(QWidget *screen) = 0;  // the whole history goes: no way back
};

Q_DECLARE_INTERFACE(ScreenStack, "crewmark.ScreenStack")
