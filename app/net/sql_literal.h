#pragma once
// The one way values enter gateway SQL text:
//  - typed text only as a quoted string literal, with backslash, both quotes,
//    NUL, line feed, carriage return and Ctrl-Z written as MySQL escapes;
//  - computed numbers as plain decimal text, never quoted;
//  - the company data id only inside a backquoted table name, and only when it
//    is made of letters, digits and underscores.

#include <optional>

#include <QString>

namespace net {

// 'text' with the escapes above: sqlString("O'Neil") == "'O\\'Neil'".
QString sqlString(const QString &text);

// Decimal text of a finite number without exponent ("10000", "1.5", "-0.25");
// nothing for NaN and infinities, which no statement may carry.
std::optional<QString> sqlNumber(double value);

// "`" + dataId + table + "`", or nothing when dataId is empty or holds any
// character other than an ASCII letter, digit or underscore.
std::optional<QString> companyTable(const QString &dataId, const QString &table);

} // namespace net
