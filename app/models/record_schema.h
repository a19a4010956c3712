#pragma once
// The fields of a record type, written once: each field's key and member. The
// member's initialiser in the record type is the field's default. One list
// drives the reader (fromJson), toJson and the gateway's column list.
//
//   const RecordSchema<Client> &Client::schema() {
//       static const RecordSchema<Client> s{{"id", &Client::id},
//                                           {"company_name", &Client::company_name}, ...};
//       return s;
//   }
//   Client Client::fromJson(const QJsonObject &row) { return schema().read(row); }
//
// Reading follows the shared field rules: an integer missing or unreadable is
// 0, a number or text missing, null or unreadable takes the member's default.
// A field whose key is "" reads "first_name" and "last_name" joined (a worker's
// full name) and is never written.

#include "models/record_fields.h"
#include "net/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <initializer_list>
#include <variant>

template<typename Record>
class RecordSchema {
public:
    using Member = std::variant<int Record::*, double Record::*, QString Record::*>;
    struct Field {
        const char *key;
        Member member;

        bool isJoinedName() const { return *key == '\0'; }
    };

    RecordSchema(std::initializer_list<Field> fields) : m_fields(fields) {}

    const QList<Field> &fields() const { return m_fields; }

    Record read(const QJsonObject &row) const
    {
        Record r;
        for (const Field &f : m_fields) {
            if (f.isJoinedName()) {
                r.*std::get<QString Record::*>(f.member) = fields::name(row);
                continue;
            }
            std::visit(
                [&](auto member) {
                    using T = std::remove_cvref_t<decltype(r.*member)>;
                    if constexpr (std::is_same_v<T, int>)
                        r.*member = fields::integer(row, f.key);
                    else if constexpr (std::is_same_v<T, double>)
                        r.*member = fields::real(row, f.key, r.*member);
                    else
                        r.*member = fields::text(row, f.key, r.*member);
                },
                f.member);
        }
        return r;
    }

    // Every written field under its key, in schema order.
    OrderedJsonObject toJson(const Record &r) const
    {
        OrderedJsonObject out;
        for (const Field &f : m_fields) {
            if (f.isJoinedName())
                continue;
            std::visit([&](auto member) { out.insert(QString::fromLatin1(f.key), r.*member); }, f.member);
        }
        return out;
    }

private:
    QList<Field> m_fields;
};
