#include "ui/screen_stack.h"

#include <QWidget>

ScreenStack *ScreenStack::of(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<ScreenStack *>(w))
            return stack;
    }
    return nullptr;
}
