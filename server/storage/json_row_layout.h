#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// How a result row becomes a JSON object: the keys in QJsonObject's order
// (sorted; of columns with the same name the last one wins), each with the
// column it takes its value from and the text written before the value.
class JsonRowLayout {
public:
    explicit JsonRowLayout(const QStringList &columnNames);

    struct Member {
        int column;
        QByteArray prefix; // {"key": for the first member, ,"key": for the others
    };
    const std::vector<Member> &members() const { return m_members; }

private:
    std::vector<Member> m_members;
};
