#include "client.h"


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

const RecordSchema<Client> &Client::schema()
{
    static const RecordSchema<Client> s{
        {"id", &Client::id},
        {"company_name", &Client::company_name},
        {"client_code", &Client::client_code},
        {"contact_person", &Client::contact_person},
        {"email", &Client::email},
        {"phone", &Client::phone},
        {"cr_tax_number", &Client::cr_tax_number},
        {"address", &Client::address},
        {"city", &Client::city},
        {"payment_terms", &Client::payment_terms},
        {"credit_limit", &Client::credit_limit},
        {"balance_due", &Client::balance_due},
        {"status", &Client::status},
    };
    return s;
}

Client Client::fromJson(const QJsonObject &row)
{
    return schema().read(row);
}

OrderedJsonObject Client::toJson() const
{
    return schema().toJson(*this);
}
