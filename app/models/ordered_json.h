#pragma once
// A JSON object that keeps its keys in insertion order (QJsonObject sorts
// them). Request bodies whose key order is part of the contract are built
// with it and written by toJson().

#include <initializer_list>
#include <utility>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

class OrderedJsonObject {
public:
    using Member = std::pair<QString, QJsonValue>;

    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<Member> members);

    // Appends, or replaces the value of an existing key in place.
    void insert(const QString &key, const QJsonValue &value);
    // The same for a number that is written as a decimal: its shortest form,
    // with ".0" for whole numbers (4.0, 3.75). Not finite: written as null.
    void insertDecimal(const QString &key, double value);

    const QList<Member> &members() const { return m_members; }
    QStringList keys() const;
    QJsonValue value(const QString &key) const;   // Undefined when absent

    // Compact UTF-8 JSON text with the keys in order.
    QByteArray toJson() const;
    // The same members as a QJsonObject (key order not kept).
    QJsonObject toObject() const;

    bool operator==(const OrderedJsonObject &) const = default;

private:
    QList<Member> m_members;
    QStringList m_decimalKeys;
};
