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
    // Real fields a user types: the largest value that makes sense for the
    // field's meaning (0: only the storage bound), and the field's name as
    // the forms label it, for refusals.
    double max = 0;
    QString name;
};

// A code the server keeps unique within a company (a client code, a worker's
// badge): a new record without one gets the next free "<prefix><number>",
// numbered from the company's record count + 1 + offset, at least `digits`
// digits; a save never blanks one and never takes one another record holds.
struct CodeSpec {
    QString key;          // the text field holding it
    QString prefix;       // "CL-", "LB-"
    int digits = 0;       // zero-padded to this many digits
    qint64 offset = 0;    // LB-1001 for the first worker
    QString takenMessage; // the refusal, %1 the code
};

struct RecordSchema {
    QString table;
    QString noun;                 // "client", "worker": for error messages
    QString requiredText;         // the one text that must not be empty
    std::vector<FieldSpec> fields;
    CodeSpec code;                // code.key empty: the register has no code
    // The gateway insert names the first fields always, in this order; the
    // fields after them (added later) it may name too, all of them or none.
    size_t gatewayRequired = 0; // 0: every field

    const FieldSpec *field(const QString &key) const;
};

const RecordSchema &clientSchema();
const RecordSchema &labourSchema();
