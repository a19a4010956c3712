#pragma once
// One loosely typed value of a row as the record readers see it, whichever
// JSON parser read it: missing, null, yes/no, a number, text, or an array or
// object. Numbers keep the kind that QJsonValue gives them: a whole number
// that a 64-bit integer holds is an integer (so 12.0 and 1e2 are the integers
// 12 and 100); anything else is a double.

#include <QJsonValue>
#include <QString>

struct FieldValue {
    enum class Kind { Missing, Null, Bool, Integer, Double, Text, Container };

    Kind kind = Kind::Missing;
    bool boolean = false;
    qint64 integer = 0;
    double number = 0;
    QString text;          // Kind::Text
    QJsonValue container;  // Kind::Container: the array or object

    bool isMissingOrNull() const { return kind == Kind::Missing || kind == Kind::Null; }

    static FieldValue of(const QJsonValue &value);
    // A parsed number, kept as an integer when it is a whole number in the
    // range of a 64-bit integer.
    static FieldValue ofNumber(double value);
    static FieldValue ofInteger(qint64 value);
    static FieldValue ofText(QString text);
};
