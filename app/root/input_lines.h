#pragma once

#include <functional>

#include <QString>

// Reads standard input line by line on a thread of its own and hands every line
// (without its line end) to `onLine` on that thread. The thread ends at the end
// of the input and otherwise with the process.
//
// On Windows the input is read with the system's own ReadFile, outside the C
// runtime's streams: the waiting reader holds none of the runtime's locks when
// the program ends around it.
void readInputLines(std::function<void(const QString &)> onLine);
