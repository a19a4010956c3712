#include "service/sent_values.h"

#include "service/iso_date.h"

QJsonObject sentValues(const RecordSchema &schema, const JsonInput &body, bool newRecord, const QJsonObject *stored)
{
    QJsonObject values;
    for (const FieldSpec &spec : schema.fields) {
        if ((spec.serverOwned && !newRecord) || !body.has(spec.key))
            continue;
        if (stored && spec.kind != FieldSpec::Kind::Real) {
            const QJsonValue sent = body.object().value(spec.key);
            const QJsonValue kept = stored->value(spec.key);
            if (sent.isString() && kept.isString() && sent.toString().trimmed() == kept.toString()) {
                values.insert(spec.key, kept);
                continue;
            }
        }
        switch (spec.kind) {
        case FieldSpec::Kind::Real:
            if (spec.serverOwned)
                values.insert(spec.key, body.balance(spec.key, 0));
            else if (spec.max > 0)
                values.insert(spec.key, body.limited(spec.key, spec.name, 0, spec.max));
            else
                values.insert(spec.key, body.amount(spec.key, 0));
            break;
        case FieldSpec::Kind::Date: {
            const QString text = body.text(spec.key).trimmed();
            if (!text.isEmpty())
                IsoDate::require(spec.key, text);
            values.insert(spec.key, text);
            break;
        }
        case FieldSpec::Kind::Text:
            values.insert(spec.key, body.text(spec.key).trimmed());
            break;
        }
    }
    return values;
}
