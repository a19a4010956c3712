#include "repo/record_schema.h"

#include "repo/field_bounds.h"

const FieldSpec *RecordSchema::field(const QString &key) const
{
    for (const FieldSpec &spec : fields)
        if (spec.key == key)
            return &spec;
    return nullptr;
}

namespace {
FieldSpec text(const char *key, const char *fallback = "")
{
    return {QString::fromLatin1(key), FieldSpec::Kind::Text, QJsonValue(QString::fromUtf8(fallback))};
}
FieldSpec date(const char *key)
{
    return {QString::fromLatin1(key), FieldSpec::Kind::Date, QJsonValue(QString())};
}
FieldSpec real(const char *key, double fallback, double max, const char *name)
{
    return {QString::fromLatin1(key), FieldSpec::Kind::Real, QJsonValue(fallback), false, max, QString::fromUtf8(name)};
}

FieldSpec balance(const char *key)
{
    return {QString::fromLatin1(key), FieldSpec::Kind::Real, QJsonValue(0.0), true};
}
} // namespace

const RecordSchema &clientSchema()
{
    static const RecordSchema schema{
        QStringLiteral("clients"), QStringLiteral("client"), QStringLiteral("company_name"),
        {text("company_name"), text("client_code"), text("contact_person"), text("email"), text("phone"),
         text("cr_tax_number"), text("address"), text("city", "Muscat"), text("payment_terms", "Net 30"),
         real("credit_limit", 10000, kMaxTypedAmount, "Credit Limit"), balance("balance_due"), text("status", "Active")},
        {QStringLiteral("client_code"), QStringLiteral("CL-"), 3, 0, QStringLiteral("another client already has the code \"%1\"")}};
    return schema;
}

const RecordSchema &labourSchema()
{
    static const RecordSchema schema{
        QStringLiteral("labours"), QStringLiteral("worker"), QStringLiteral("first_name"),
        {text("badge_no"), text("first_name"), text("last_name"), text("nationality"),
         text("trade_name", "General Helper"), text("skill_level", "Skilled"), text("mobile"), text("passport_no"),
         date("passport_expiry"), text("national_id"), date("id_expiry"), text("visa_status", "Valid"),
         date("visa_expiry"), real("hourly_cost_rate", 1.5, kMaxHourlyRate, "Agency Cost Rate"),
         real("hourly_billing_rate", 3.0, kMaxHourlyRate, "Client Billing Rate"),
         text("camp_location", "Main Camp"), text("status", "Available"), text("notes"),
         // For the WPS Salary Information File: the bank's code (BIC) and the account (IBAN).
         text("bank_code"), text("bank_account")},
        {QStringLiteral("badge_no"), QStringLiteral("LB-"), 0, 1000,
         QStringLiteral("another worker already has the badge number \"%1\"")},
        18};
    return schema;
}
