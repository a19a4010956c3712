#pragma once

#include <QString>

// One line on standard error, with the time. Callers never pass a password, a
// hash, a data id or gateway text.
void logLine(const QString &line);
