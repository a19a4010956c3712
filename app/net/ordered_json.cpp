/*
 * Keeps an object's members in a list so that toJson() writes them in the order their keys were
 * first inserted. Lookups walk that list, and since insert() replaces by key, a key is held once.
 * toObject() gives that order up, as QJsonObject sorts its keys.
 */
#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// One value as compact JSON text, written by Qt's own writer.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument takes only an array or object at the top, so the value travels in a
    // one-element array: 5 becomes [5], then 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);   // strip "[" and "]"
}

} // namespace

OrderedJsonObject::OrderedJsonObject(std::initializer_list<Member> members)
{
    for (const Member &m : members)
        insert(m.first, m.second);
}

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    // A repeated key keeps its first place: a=1, b=2, a=3 gives {"a":3,"b":2}.
    for (Member &m : m_members) {
        if (m.first == key) {
            m.second = value;
            return;
        }
    }
    m_members.append({key, value});
}

QStringList OrderedJsonObject::keys() const
{
    QStringList out;
    out.reserve(m_members.size());
    for (const Member &m : m_members)
        out.append(m.first);
    return out;
}

QJsonValue OrderedJsonObject::value(const QString &key) const
{
    for (const Member &m : m_members)
        if (m.first == key)
            return m.second;
    // Undefined tells a missing key from a stored null.
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const Member &m : m_members) {
        if (!first)
            out += ',';
        first = false;
        out += jsonText(QJsonValue(m.first));
        out += ':';
        out += jsonText(m.second);
    }
    out += '}';
    return out;
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject out;
    for (const Member &m : m_members)
        out.insert(m.first, m.second);
    return out;
}
