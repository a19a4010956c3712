#pragma once

#include <QJsonValue>
#include <QString>

#include <vector>

// The editable columns of a register table (clients, workers), in the order the
// client writes them. Column names here are the JSON keys and the SQL columns;
// they are constants of the program, never taken from a request.
struct FieldSpec {
    // Date: a text that is empty or a date written YYYY-MM-DD (the server
    // computes with it). Real: an amount or rate.
    enum class Kind { Text, Date, Real };
    QString key;
    Kind kind;
    QJsonValue fallback;      // value stored when a new record leaves the field out
    bool serverOwned = false; // kept by the server (a balance): only a new record's opening value is taken
};

struct RecordSchema {
    QString table;
    QString noun;                 // "client", "worker": for error messages
    QString requiredText;         // the one text that must not be empty
    std::vector<FieldSpec> fields;
    // The gateway insert names the first fields always, in this order; the
    // fields after them (added later) it may name too, all of them or none.
    size_t gatewayRequired = 0; // 0: every field

    const FieldSpec *field(const QString &key) const;
};

const RecordSchema &clientSchema();
const RecordSchema &labourSchema();
