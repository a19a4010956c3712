#pragma once
// Reads a reply that must be a JSON array of objects straight into rows, with
// simdjson's on-demand parser: no document tree is built, each value is handed
// over as a FieldValue while the text is walked. Every value is checked, those
// under keys nobody reads included, and nothing may follow the array: a reply
// that is not well-formed JSON, or not an array of objects, reads as nothing.
// Texts that repeat under one key (trades, statuses, dates) share one string.
//
// Stricter than QJsonDocument in a few corners (control characters left
// unescaped inside a string, a \u escape of half a surrogate pair): such a
// reply is refused here, and the caller reads it the ordinary way.
// Safe on any thread; a reader per call.

#include "models/field_value.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace net {

// Bytes a body's buffer should have free past its end to be read in place
// (otherwise it is copied first).
constexpr qsizetype kJsonReadPadding = 64;

// Receives the rows: first expectRows, then for each row beginRow, value() for
// each key of `keys` the row holds (in the row's order; a key given twice,
// twice), and endRow.
class RowSink {
public:
    virtual ~RowSink() = default;
    // A bound to make room by: there are at most `atMost` rows (exactly that
    // many when no value holds a '{'). A reply that is not a list may give any
    // number.
    virtual void expectRows(qsizetype atMost) { Q_UNUSED(atMost); }
    virtual void beginRow() = 0;
    virtual void value(int keyIndex, FieldValue &&value) = 0;
    virtual void endRow() = 0;
};

// Reads `utf8`, JSON text in UTF-8 (the UTF-8 is checked too). False, with
// `error` set when given, when the text is not an array of objects; the sink
// may have received rows by then and must drop them.
bool readJsonRows(const QByteArray &utf8, const QList<QByteArray> &keys, RowSink &sink,
                  QString *error = nullptr);

} // namespace net
