#pragma once
// The module's entry arguments on POSIX systems: the program's arguments as the
// system passed them (bytes in the UTF-8 locale), without the program path. An
// argument that is not valid UTF-8 is passed as an empty text, so positions
// never shift.

#include <QByteArray>
#include <QList>

namespace local_arguments {

// One argument as UTF-8; empty when the bytes are not valid UTF-8.
QByteArray toUtf8(const char *argument);

QList<QByteArray> fromLocal(int argc, const char *const *argv);

} // namespace local_arguments
