#pragma once

#include <QJsonValue>
#include <QString>

#include <vector>

// The editable columns of a register table (clients, workers), in the order the
// client writes them. Column names here are the JSON keys and the SQL columns;
// they are constants of the program, never taken from a request.
struct FieldSpec {
    enum class Kind { Text, Real };
    QString key;
    Kind kind;
    QJsonValue fallback; // value stored when a new record leaves the field out
};

struct RecordSchema {
    QString table;
    QString noun;                 // "client", "worker": for error messages
    QString requiredText;         // the one text that must not be empty
    std::vector<FieldSpec> fields;

    const FieldSpec *field(const QString &key) const;
};

const RecordSchema &clientSchema();
const RecordSchema &labourSchema();
