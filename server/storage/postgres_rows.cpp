#include "storage/postgres_rows.h"

#include "storage/json_row_layout.h"
#include "storage/json_text.h"
#include "storage/storage_error.h"

#include <QSqlDriver>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Clear {
    void operator()(PGresult *result) const { PQclear(result); }
};

// How a column's text becomes JSON, by the column's type (the type ids are
// PostgreSQL's fixed ones); the same values Qt's driver gives for those types.
enum class Cell { Integer, Real, Bool, Text };

std::optional<Cell> cellFor(Oid type)
{
    switch (type) {
    case 20: case 21: case 23: case 26: // int8, int2, int4, oid
        return Cell::Integer;
    case 700: case 701: case 1700:      // float4, float8, numeric
        return Cell::Real;
    case 16:                            // bool
        return Cell::Bool;
    case 25: case 1043: case 1042: case 19: // text, varchar, char, name
        return Cell::Text;
    default:
        return std::nullopt;
    }
}

// The statement with its ? marks numbered $1, $2, … as PostgreSQL wants them
// (marks inside quoted text stay as they are).
QByteArray numbered(const QString &statement)
{
    const QByteArray text = statement.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 16);
    int next = 1;
    char quote = 0;
    for (const char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            out.append(c);
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.append(c);
        } else if (c == '?') {
            out.append('$').append(QByteArray::number(next++));
        } else {
            out.append(c);
        }
    }
    return out;
}

StorageError failure(const char *what, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return StorageError(std::string(what) + " (database error code " + (state ? state : "unknown") + ")");
}

} // namespace

std::optional<QByteArray> postgresJsonRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    const QSqlDriver *driver = db.driver();
    const QVariant native = driver ? driver->handle() : QVariant();
    // Qt names the type by the struct behind libpq's typedef.
    if (!native.isValid() || (qstrcmp(native.typeName(), "PGconn*") != 0 && qstrcmp(native.typeName(), "pg_conn*") != 0))
        return std::nullopt;
    PGconn *connection = *static_cast<PGconn *const *>(native.constData());
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        throw StorageError("the database connection is lost");

    // Every value goes as text; PostgreSQL reads it as the column's type.
    std::vector<QByteArray> texts;
    std::vector<const char *> params;
    texts.reserve(size_t(values.size()));
    for (const QVariant &value : values) {
        if (!value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString)) {
            texts.emplace_back();
            params.push_back(nullptr);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            texts.push_back(value.toBool() ? "true" : "false");
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            texts.push_back(QByteArray::number(value.toDouble(), 'g', 17));
            break;
        default:
            texts.push_back(value.toString().toUtf8());
        }
        params.push_back(texts.back().constData() ? texts.back().constData() : "");
    }

    const QByteArray text = numbered(statement);
    const std::unique_ptr<PGresult, Clear> result(
        PQexecParams(connection, text.constData(), int(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw failure("statement failed", result.get());

    const int columns = PQnfields(result.get());
    QStringList names;
    std::vector<Cell> cells;
    for (int i = 0; i < columns; ++i) {
        const auto cell = cellFor(PQftype(result.get(), i));
        if (!cell)
            return std::nullopt;
        cells.push_back(*cell);
        names << QString::fromUtf8(PQfname(result.get(), i));
    }
    const JsonRowLayout layout(names);

    const int rows = PQntuples(result.get());
    QByteArray out;
    out.reserve(64 * 1024);
    out.append('[');
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            out.append(',');
        if (layout.members().empty())
            out.append("{", 1);
        for (const JsonRowLayout::Member &member : layout.members()) {
            out.append(member.prefix);
            const int column = member.column;
            if (PQgetisnull(result.get(), row, column)) {
                out.append("null", 4);
                continue;
            }
            const char *value = PQgetvalue(result.get(), row, column);
            int length = PQgetlength(result.get(), row, column);
            switch (cells[size_t(column)]) {
            case Cell::Integer:
                out.append(value, length); // PostgreSQL writes plain decimal digits
                break;
            case Cell::Real: {
                // Whatever the process locale; "Infinity" and "NaN" read as
                // such and are written as null.
                double number = 0;
                std::from_chars(value, value + length, number);
                json_text::appendAmount(out, number);
                break;
            }
            case Cell::Bool:
                out.append(value[0] == 't' ? "true" : "false");
                break;
            case Cell::Text:
                // As Qt's driver reads it (QString::fromUtf8 drops a byte
                // order mark at the start).
                if (length >= 3 && std::memcmp(value, "\xef\xbb\xbf", 3) == 0) {
                    value += 3;
                    length -= 3;
                }
                json_text::appendString(out, value, size_t(length));
                break;
            }
        }
        out.append('}');
    }
    out.append(']');
    return out;
}
