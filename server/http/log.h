#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

// One line on standard error, with the time. Callers never pass a password, a
// hash, a data id, gateway text, statement text or any value a user typed.
// Control characters (line breaks included) are written as \x{…} escapes, so
// that nothing taken from a request can start a line of its own.
void logLine(const QString &line);
// The text with control characters and backslashes escaped as logLine writes it.
QString escapedForLog(const QString &text);
// A request's method and path as one log field each ("GET /api/labours"):
// blanks and '%' in them are percent-encoded, so that neither can split a
// field or pass for another. Log lines are joined from such fields, never
// made by substituting into text that a caller wrote.
QString requestForLog(const std::string &method, const std::string &path);
// A Qt message handler (qInstallMessageHandler) that writes Qt's own messages
// through logLine without the text they may quote from the database.
void logQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
