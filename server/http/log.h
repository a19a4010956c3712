#pragma once

#include <QString>
#include <QtGlobal>

// One line on standard error, with the time. Callers never pass a password, a
// hash, a data id, gateway text, statement text or any value a user typed.
// Control characters (line breaks included) are written as \x{…} escapes, so
// that nothing taken from a request can start a line of its own.
void logLine(const QString &line);
// The text with control characters and backslashes escaped as logLine writes it.
QString escapedForLog(const QString &text);
// A Qt message handler (qInstallMessageHandler) that writes Qt's own messages
// through logLine without the text they may quote from the database.
void logQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
