#include "storage/json_row_layout.h"

#include "storage/json_text.h"

#include <QJsonObject>

JsonRowLayout::JsonRowLayout(const QStringList &columnNames)
{
    // QJsonObject itself decides the order and which duplicate stays.
    QJsonObject order;
    for (int i = 0; i < columnNames.size(); ++i)
        order.insert(columnNames.at(i), i);
    for (auto it = order.constBegin(); it != order.constEnd(); ++it) {
        QByteArray prefix(m_members.empty() ? "{" : ",");
        json_text::appendString(prefix, it.key());
        prefix.append(':');
        m_members.push_back({it.value().toInt(), prefix});
    }
}
