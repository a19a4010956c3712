#pragma once

#include <QDate>
#include <QString>

// Dates the server computes with are written YYYY-MM-DD (months YYYY-MM),
// ASCII digits only, and name a real calendar day.
namespace IsoDate {

// The date the text names, or an invalid date for any other text.
QDate parse(const QString &text);
// The first day of the month the text "YYYY-MM" names, or an invalid date.
QDate parseMonth(const QString &text);
// parse(), or ApiError 400 naming the field.
QDate require(const QString &field, const QString &text);

} // namespace IsoDate
