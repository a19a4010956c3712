#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Appends JSON values to a text exactly as QJsonDocument's compact form writes
// them, so that replies written straight from database rows read byte for byte
// like those built from QJsonObject: the same string escapes (raw UTF-8, "\u00XX"
// in lower case for other control characters), integers as digits, amounts
// rounded to three decimals, integral values up to 2^53 without a fraction,
// others in Qt's shortest form, and null for what is not finite.
namespace json_text {

// UTF-8 text as a JSON string. Bytes that are not UTF-8 are read the way
// QString::fromUtf8 reads them (each bad sequence one U+FFFD).
void appendString(QByteArray &out, const char *utf8, std::size_t size);
void appendString(QByteArray &out, const QString &text);
// An amount: rounded to three decimals (half away from zero) first.
void appendAmount(QByteArray &out, double value);
// A double exactly as given.
void appendDouble(QByteArray &out, double value);
void appendInteger(QByteArray &out, qint64 value);

} // namespace json_text
