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

Column text(const char *name, const QString &value) { return {name, net::sqlString(value)}; }
Column number(const char *name, double value) { return {name, net::sqlNumber(value)}; }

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
    return insert(dataId, QStringLiteral("clients"), {
        text("company_name", c.company_name),
        text("client_code", c.client_code),
        text("contact_person", c.contact_person),
        text("email", c.email),
        text("phone", c.phone),
        text("cr_tax_number", c.cr_tax_number),
        text("address", c.address),
        text("city", c.city),
        text("payment_terms", c.payment_terms),
        number("credit_limit", c.credit_limit),
        number("balance_due", c.balance_due),
        text("status", c.status),
    });
}

std::optional<QString> insertLabour(const QString &dataId, const Labour &l)
{
    return insert(dataId, QStringLiteral("labours"), {
        text("badge_no", l.badge_no),
        text("first_name", l.first_name),
        text("last_name", l.last_name),
        text("nationality", l.nationality),
        text("trade_name", l.trade_name),
        text("skill_level", l.skill_level),
        text("mobile", l.mobile),
        text("passport_no", l.passport_no),
        text("passport_expiry", l.passport_expiry),
        text("national_id", l.national_id),
        text("id_expiry", l.id_expiry),
        text("visa_status", l.visa_status),
        text("visa_expiry", l.visa_expiry),
        number("hourly_cost_rate", l.hourly_cost_rate),
        number("hourly_billing_rate", l.hourly_billing_rate),
        text("camp_location", l.camp_location),
        text("status", l.status),
        text("notes", l.notes),
    });
}

} // namespace statements
