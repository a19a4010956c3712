#include "gateway_statements.h"

#include <QList>
#include <QStringList>

#include "models/client.h"
#include "models/labour.h"
#include "net/sql_literal.h"

namespace statements {

namespace {

// One column of an insert: its name and its SQL value (nothing: unwritable).
struct Column {
    const char *name;
    std::optional<QString> value;
};

// The columns of a record's insert: every field of its schema but "id" (the
// table numbers its rows) and the joined full name, in schema order.
template<typename Record>
QList<Column> columnsOf(const Record &record)
{
    QList<Column> out;
    for (const auto &f : Record::schema().fields()) {
        if (f.isJoinedName() || qstrcmp(f.key, "id") == 0)
            continue;
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    out.append({f.key, net::sqlString(record.*member)});
                else
                    out.append({f.key, net::sqlNumber(double(record.*member))});
            },
            f.member);
    }
    return out;
}

std::optional<QString> insert(const QString &dataId, const QString &table, const QList<Column> &columns)
{
    const std::optional<QString> name = net::companyTable(dataId, table);
    if (!name)
        return std::nullopt;
    QStringList names, values;
    for (const Column &c : columns) {
        if (!c.value)
            return std::nullopt;
        names.append(QLatin1StringView(c.name));
        values.append(*c.value);
    }
    return QStringLiteral("INSERT INTO ") + *name + QStringLiteral(" (") + names.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

template<typename Record>
std::optional<QString> insertRecord(const QString &dataId, const QString &table, const Record &record)
{
    return insert(dataId, table, columnsOf(record));
}

} // namespace

QString signIn(const QString &email, const QString &password)
{
    return QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER(") + net::sqlString(email)
           + QStringLiteral(") AND password = ") + net::sqlString(password);
}

std::optional<QString> newestFirst(const QString &dataId, const QString &table)
{
    const std::optional<QString> name = net::companyTable(dataId, table);
    if (!name)
        return std::nullopt;
    return QStringLiteral("SELECT * FROM ") + *name + QStringLiteral(" ORDER BY id DESC");
}

std::optional<QString> workersByStatus(const QString &dataId)
{
    const std::optional<QString> name = net::companyTable(dataId, QStringLiteral("labours"));
    if (!name)
        return std::nullopt;
    return QStringLiteral("SELECT status, COUNT(*) as c FROM ") + *name + QStringLiteral(" GROUP BY status");
}

std::optional<QString> clientCount(const QString &dataId)
{
    const std::optional<QString> name = net::companyTable(dataId, QStringLiteral("clients"));
    if (!name)
        return std::nullopt;
    return QStringLiteral("SELECT COUNT(*) as c FROM ") + *name;
}

std::optional<QString> insertClient(const QString &dataId, const Client &c)
{
    return insertRecord(dataId, QStringLiteral("clients"), c);
}

std::optional<QString> insertLabour(const QString &dataId, const Labour &l)
{
    // The bank columns came later: a worker without bank details is inserted
    // with the original column list, as servers before them expect.
    QList<Column> columns = columnsOf(l);
    if (l.bank_code.isEmpty() && l.bank_account.isEmpty())
        columns.resize(columns.size() - 2);
    return insert(dataId, QStringLiteral("labours"), columns);
}

} // namespace statements
