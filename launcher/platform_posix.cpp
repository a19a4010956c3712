#include "platform_integration.h"

#include "command_line.h"

#include <QWidget>

namespace platform {

void attachConsole()
{
    // Standard output and error are already those of the starting process.
}

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

QList<QByteArray> entryArguments(int argc, char **argv)
{
    return command_line::fromLocal(argc, argv);
}

void prepareWindow(QWidget *window)
{
    window->winId();
}

} // namespace platform
