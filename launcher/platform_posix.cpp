#include "platform_integration.h"

#include "local_arguments.h"

#include <QWidget>

namespace platform {

void prepareProcess()
{
    // Standard output and error are already those of the starting process.
}

QList<QByteArray> entryArguments(int argc, char **argv)
{
    return local_arguments::fromLocal(argc, argv);
}

void prepareWindow(QWidget *window, QPoint origin, QSize size)
{
    // Qt scales logical pixels by the screen's device pixel ratio; the window
    // manager has the last word on the place.
    window->winId();
    window->move(origin);
    window->resize(size);
}

} // namespace platform
