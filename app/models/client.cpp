#include "client.h"

#include "record_fields.h"

Client::Client(int id, QString company_name, QString client_code, QString contact_person,
               QString email, QString phone, QString cr_tax_number, QString address,
               QString city, QString payment_terms, double credit_limit, double balance_due,
               QString status)
    : id(id), company_name(std::move(company_name)), client_code(std::move(client_code)),
      contact_person(std::move(contact_person)), email(std::move(email)), phone(std::move(phone)),
      cr_tax_number(std::move(cr_tax_number)), address(std::move(address)), city(std::move(city)),
      payment_terms(std::move(payment_terms)), credit_limit(credit_limit),
      balance_due(balance_due), status(std::move(status))
{
}

Client Client::fromJson(const QJsonObject &row)
{
    using namespace fields;
    return Client(integer(row, "id"),
                  text(row, "company_name"),
                  text(row, "client_code"),
                  text(row, "contact_person"),
                  text(row, "email"),
                  text(row, "phone"),
                  text(row, "cr_tax_number"),
                  text(row, "address"),
                  text(row, "city", QStringLiteral("Muscat")),
                  text(row, "payment_terms", QStringLiteral("Net 30")),
                  real(row, "credit_limit", 10000),
                  real(row, "balance_due", 0),
                  text(row, "status", QStringLiteral("Active")));
}

OrderedJsonObject Client::toJson() const
{
    return OrderedJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("company_name"), company_name},
        {QStringLiteral("client_code"), client_code},
        {QStringLiteral("contact_person"), contact_person},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("cr_tax_number"), cr_tax_number},
        {QStringLiteral("address"), address},
        {QStringLiteral("city"), city},
        {QStringLiteral("payment_terms"), payment_terms},
        {QStringLiteral("credit_limit"), credit_limit},
        {QStringLiteral("balance_due"), balance_due},
        {QStringLiteral("status"), status},
    };
}
