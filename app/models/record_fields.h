#pragma once
// The field readers shared by the record types. A row is one JSON object of a
// REST reply or one gateway row; keys are matched exactly (case-sensitive).
// Each rule is written once, over FieldValue; the QJsonValue / QJsonObject
// forms read through it.

#include "models/field_value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace fields {

// The text form of a loosely typed value: text unchanged, integers as
// "17", fractional or large numbers as "12.0", "1.5", "1e+21", yes/no as
// "true"/"false", null and missing as "null", arrays/objects as compact JSON.
QString textForm(const FieldValue &value);
QString textForm(const QJsonValue &value);

// text(d): the text form; missing or null gives `fallback`; empty text stays empty.
QString text(const FieldValue &value, const QString &fallback = {});
QString text(FieldValue &&value, const QString &fallback = {});   // takes a text over
QString text(const QJsonObject &row, const char *key, const QString &fallback = {});

// int: the text form parsed as an integer (white space, sign, "0x" hexadecimal);
// missing, null, fractional text ("12.0") or unparsable text gives 0. A whole
// JSON number such as 12.0 is the integer 12 (FieldValue): see record_fields.cpp.
int integer(const FieldValue &value);
int integer(const QJsonValue &value);
int integer(const QJsonObject &row, const char *key);

// real(d): numbers as they are; text parsed as a decimal floating-point number
// (white space around it, exponent allowed); missing, null, empty or unparsable
// text ("1,500", "true", "NaN") gives `fallback`.
double real(const FieldValue &value, double fallback);
double real(const QJsonObject &row, const char *key, double fallback);

// name: "first_name" and "last_name" (missing/null as empty) joined by one blank, trimmed.
QString name(const FieldValue &firstName, const FieldValue &lastName);
QString name(const QJsonObject &row);

} // namespace fields
