#include "storage/sqlite_rows.h"

#include "storage/json_row_layout.h"
#include "storage/json_text.h"
#include "storage/storage_error.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

struct Finalize {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

StorageError failure(const char *what, sqlite3 *handle)
{
    return StorageError(std::string(what) + " (database error code " + std::to_string(sqlite3_extended_errcode(handle)) + ")");
}

void bind(sqlite3 *handle, sqlite3_stmt *statement, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        // A null text is bound as empty text, as sql::exec does.
        rc = value.typeId() == QMetaType::QString ? sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC)
                                                  : sqlite3_bind_null(statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw failure("cannot bind a value", handle);
}

} // namespace

std::optional<QByteArray> sqliteJsonRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    const QSqlDriver *driver = db.driver();
    const QVariant native = driver ? driver->handle() : QVariant();
    if (!native.isValid() || qstrcmp(native.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(native.constData());
    if (!handle)
        throw StorageError("the database connection is not open");

    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK || !prepared)
        throw failure("cannot prepare statement", handle);
    const std::unique_ptr<sqlite3_stmt, Finalize> owner(prepared);
    if (sqlite3_bind_parameter_count(prepared) != values.size())
        throw StorageError("statement and values do not match");
    for (int i = 0; i < values.size(); ++i)
        bind(handle, prepared, i + 1, values.at(i));

    QStringList names;
    for (int i = 0; i < sqlite3_column_count(prepared); ++i)
        names << QString::fromUtf8(sqlite3_column_name(prepared, i)).remove(QLatin1Char('"'));
    const JsonRowLayout layout(names);

    QByteArray out;
    out.reserve(64 * 1024);
    out.append('[');
    bool first = true;
    for (;;) {
        const int rc = sqlite3_step(prepared);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw failure("statement failed", handle);
        if (!first)
            out.append(',');
        first = false;
        if (layout.members().empty())
            out.append("{", 1);
        for (const JsonRowLayout::Member &member : layout.members()) {
            out.append(member.prefix);
            const int column = member.column;
            switch (sqlite3_column_type(prepared, column)) {
            case SQLITE_INTEGER:
                json_text::appendInteger(out, sqlite3_column_int64(prepared, column));
                break;
            case SQLITE_FLOAT:
                json_text::appendAmount(out, sqlite3_column_double(prepared, column));
                break;
            case SQLITE_NULL:
                out.append("null", 4);
                break;
            default: { // text, and a blob read as UTF-8 text
                const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(prepared, column));
                json_text::appendString(out, bytes ? bytes : "", std::size_t(sqlite3_column_bytes(prepared, column)));
            }
            }
        }
        out.append('}');
    }
    out.append(']');
    return out;
}
