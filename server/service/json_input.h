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
    QString text(const QString &key, const QString &fallback = {}) const;
    QString requiredText(const QString &key) const; // present and not blank
    double number(const QString &key, double fallback) const;
    qint64 integer(const QString &key, qint64 fallback) const;
    const QJsonObject &object() const { return m_object; }

private:
    QJsonObject m_object;
};
