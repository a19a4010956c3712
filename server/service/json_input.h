#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A JSON request body with typed field access. Every wrong kind is an ApiError
// 400 naming the field; a missing or null field gives the fallback.
class JsonInput {
public:
    static JsonInput parse(const std::string &body);
    explicit JsonInput(QJsonObject object);

    bool has(const QString &key) const;
    // A text no longer than TextLimits allows for the key.
    QString text(const QString &key, const QString &fallback = {}) const;
    QString requiredText(const QString &key) const; // present and not blank
    double number(const QString &key, double fallback) const;
    // A money amount or rate: the number rounded to the baisa, which must be
    // finite, not negative (above 0 when positive) and at most maxAmount.
    double amount(const QString &key, double fallback, bool positive = false) const;
    // A number a user typed into a field with its own bound: rounded to the
    // baisa, from 0 (above 0 when positive) to max; a refusal names the field
    // as the forms label it (`name`) and by its key.
    double limited(const QString &key, const QString &name, double fallback, double max, bool positive = false) const;
    // The same for a whole number from min to max.
    qint64 limitedInteger(const QString &key, const QString &name, qint64 fallback, qint64 min, qint64 max) const;
    // A balance: the number rounded to the baisa, finite and at most
    // maxAmount either side of 0.
    double balance(const QString &key, double fallback) const;
    qint64 integer(const QString &key, qint64 fallback) const;
    const QJsonObject &object() const { return m_object; }

    // The largest amount or rate the server stores.
    static constexpr double maxAmount = 1e9;
    // The same rule for a value the server computed from a field.
    static double checkedAmount(const QString &key, double value, bool positive = false);
    // Throws ApiError 400 naming the field when the text holds U+0000, which
    // no text column can store.
    static void requireNoNul(const QString &field, const QString &text);

private:
    QJsonObject m_object;
};
