#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

// One value as compact JSON text, written by Qt's own writer.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);   // strip "[" and "]"
}

// A finite number in its shortest form, with ".0" when that form is whole;
// very large or very small magnitudes in exponent form (1e+21, 1e-07).
QByteArray decimalText(double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || (magnitude != 0.0 && magnitude < 1e-6))
        return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    QByteArray text = QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains('.'))
        text += ".0";
    return text;
}

} // namespace

OrderedJsonObject::OrderedJsonObject(std::initializer_list<Member> members)
{
    for (const Member &m : members)
        insert(m.first, m.second);
}

void OrderedJsonObject::insertDecimal(const QString &key, double value)
{
    insert(key, value);
    if (!m_decimalKeys.contains(key))
        m_decimalKeys.append(key);
}

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    m_decimalKeys.removeOne(key);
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
        if (m.second.isDouble() && std::isfinite(m.second.toDouble()) && m_decimalKeys.contains(m.first))
            out += decimalText(m.second.toDouble());
        else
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
