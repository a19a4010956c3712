#pragma once

#include "repo/record_schema.h"
#include "service/json_input.h"

#include <QJsonObject>

// The schema fields a save's body gives (a missing or null field is not
// given), each checked for its kind: amounts and rates by the amount rule,
// dates as YYYY-MM-DD (or empty), texts trimmed. A field the server keeps (a
// balance) is taken only as a new record's opening value. Throws ApiError 400
// naming the first field that fails. With the stored record (an update), a
// text sent back as it is stored passes unchecked: a record written before a
// rule existed can still be saved with the field untouched.
QJsonObject sentValues(const RecordSchema &schema, const JsonInput &body, bool newRecord,
                       const QJsonObject *stored = nullptr);
