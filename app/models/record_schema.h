#pragma once
// The fields of a record type, written once: each field's key and member. The
// member's initialiser in the record type is the field's default. One list
// drives the readers (fromJson and the reply reader), toJson and the gateway's
// column list.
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

#include "models/field_value.h"
#include "models/record_fields.h"
#include "models/ordered_json.h"

#include <QByteArray>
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

    RecordSchema(std::initializer_list<Field> fields) : m_fields(fields)
    {
        bool joined = false;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].isJoinedName()) {
                joined = true;
                continue;
            }
            m_keys.append(QByteArray(m_fields[i].key));
            m_targets.append({int(i), NamePart::None});
        }
        if (joined) {
            nameKey("first_name", NamePart::First);
            nameKey("last_name", NamePart::Last);
        }
    }

    const QList<Field> &fields() const { return m_fields; }

    // The keys a reader looks up: each field's key, and "first_name" and
    // "last_name" for a joined name.
    const QList<QByteArray> &keys() const { return m_keys; }

    // Fills one record from the values a row holds under keys(), given in
    // any order; a key given twice keeps its last value. One builder serves
    // any number of rows, one after the other.
    class Builder {
    public:
        explicit Builder(const RecordSchema &schema) : m_schema(schema) {}

        // `record`: a default-constructed record, the one filled until finish().
        void begin(Record &record)
        {
            m_record = &record;
            m_first = FieldValue();
            m_last = FieldValue();
        }

        // The value under keys()[keyIndex].
        void set(int keyIndex, FieldValue &&value)
        {
            const Target &target = m_schema.m_targets[keyIndex];
            if (target.namePart == NamePart::First)
                m_first = value;
            else if (target.namePart == NamePart::Last)
                m_last = value;
            if (target.field >= 0)
                assign(m_schema.m_fields[target.field], std::move(value));
        }

        void finish()
        {
            for (const Field &f : m_schema.m_fields) {
                if (f.isJoinedName())
                    m_record->*std::get<QString Record::*>(f.member) = fields::name(m_first, m_last);
            }
            m_record = nullptr;
        }

    private:
        void assign(const Field &f, FieldValue &&value)
        {
            std::visit(
                [&](auto member) {
                    using T = std::remove_cvref_t<decltype(m_record->*member)>;
                    if constexpr (std::is_same_v<T, int>)
                        m_record->*member = fields::integer(value);
                    else if constexpr (std::is_same_v<T, double>)
                        m_record->*member = fields::real(value, defaults().*member);
                    else
                        m_record->*member = fields::text(std::move(value), defaults().*member);
                },
                f.member);
        }

        static const Record &defaults()
        {
            static const Record d;
            return d;
        }

        const RecordSchema &m_schema;
        Record *m_record = nullptr;
        FieldValue m_first;
        FieldValue m_last;
    };

    Record read(const QJsonObject &row) const
    {
        Record record;
        Builder builder(*this);
        builder.begin(record);
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            const QJsonValue value = row.value(QLatin1StringView(m_keys[i]));
            if (!value.isUndefined())
                builder.set(int(i), FieldValue::of(value));
        }
        builder.finish();
        return record;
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
    enum class NamePart { None, First, Last };
    struct Target {
        int field;           // index into m_fields, or -1
        NamePart namePart;
    };

    void nameKey(const char *key, NamePart part)
    {
        const qsizetype existing = m_keys.indexOf(QByteArray(key));
        if (existing >= 0) {
            m_targets[existing].namePart = part;
            return;
        }
        m_keys.append(QByteArray(key));
        m_targets.append({-1, part});
    }

    QList<Field> m_fields;
    QList<QByteArray> m_keys;
    QList<Target> m_targets;
};
