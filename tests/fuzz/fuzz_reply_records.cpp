// The client's reading of a reply into records, from the raw bytes: the
// charset decoding, the fast reader (simdjson) and the ordinary one
// (QJsonDocument rows, then each record's fromJson), for every record type.
//
// An input that starts with "Content-Type:" carries that header on its first
// line and the body after it; any other input is a body sent as
// "application/json". Checked, besides no crash, no undefined behaviour and no
// leak:
//  - the two decodings agree: the text decodeBody() gives is the UTF-8 text
//    jsonText() gives, and one fails exactly when the other does;
//  - a list is all or nothing: whenever the fast reader accepts, it has handed
//    over one row for every element (never more than the bound it gave
//    first), and every element of an accepted reply becomes one record;
//  - both readers accept the same replies and then give the same records,
//    whether the body has room past its end (read in place) or not (copied).

#include "models/client.h"
#include "models/deployment.h"
#include "models/invoice.h"
#include "models/labour.h"
#include "models/timesheet.h"
#include "net/json_row_reader.h"
#include "net/record_list.h"
#include "net/reply_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_reply_records: %s\n", what);
    std::abort();
}

// Counts what the fast reader hands over, and checks its order of calls.
class CheckingSink final : public net::RowSink {
public:
    explicit CheckingSink(qsizetype keyCount) : m_keyCount(keyCount) {}

    qsizetype rows = 0;
    qsizetype atMost = -1;
    bool rowOpen() const { return m_inRow; }

    void expectRows(qsizetype bound) override
    {
        if (atMost >= 0 || bound < 0 || rows > 0 || m_inRow)
            fault("the bound given twice, negative or after a row");
        atMost = bound;
    }
    void beginRow() override
    {
        if (m_inRow)
            fault("a row begun inside a row");
        m_inRow = true;
    }
    void value(int keyIndex, FieldValue &&value) override
    {
        if (!m_inRow || keyIndex < 0 || keyIndex >= m_keyCount || value.kind == FieldValue::Kind::Missing)
            fault("a value outside a row, under an unknown key or missing");
    }
    void endRow() override
    {
        if (!m_inRow)
            fault("a row ended that was not begun");
        m_inRow = false;
        ++rows;
    }

private:
    const qsizetype m_keyCount;
    bool m_inRow = false;
};

// The same bytes with room for the fast reader past their end, and without.
QByteArray roomy(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + net::kJsonReadPadding);
    out.append(text);
    return out;
}

QByteArray tight(const QByteArray &text)
{
    return QByteArray(text.constData(), text.size());
}

template<typename Record>
void checkRecords(const QByteArray &body, const QByteArray &contentType,
                  const std::optional<QList<QJsonObject>> &rows, const net::JsonText &text)
{
    // The fast reader alone, on both kinds of buffer: when it accepts, the
    // ordinary reader accepts the same list, with as many rows.
    if (text.ok) {
        for (const QByteArray &buffer : {roomy(text.utf8), tight(text.utf8)}) {
            CheckingSink sink(Record::schema().keys().size());
            QString error;
            if (net::readJsonRows(buffer, Record::schema().keys(), sink, &error)) {
                if (sink.rowOpen())
                    fault("the fast reader accepted a list with a row left open");
                if (sink.rows > sink.atMost)
                    fault("the fast reader gave more rows than its bound");
                if (!rows || rows->size() != sink.rows)
                    fault("the fast reader accepted what the ordinary reader refuses, or counted other rows");
            } else if (error.isEmpty()) {
                fault("the fast reader refused without saying why");
            }
        }
    }

    // The records as the client reads them: the same as the ordinary rows'.
    const std::optional<QList<Record>> records = net::recordsFromJsonBody<Record>(body, contentType);
    if (records.has_value() != rows.has_value())
        fault("the two readers disagree on whether the reply is a list");
    if (!records)
        return;
    const QList<Record> expected = net::recordsFromRows<Record>(*rows);
    if (records->size() != expected.size())
        fault("the two readers read lists of different lengths");
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!(records->at(i) == expected.at(i)))
            fault("the two readers read a record differently");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray contentType = QByteArrayLiteral("application/json");
    QByteArray body = input;
    static const QByteArray header = QByteArrayLiteral("Content-Type:");
    if (input.startsWith(header)) {
        const qsizetype end = input.indexOf('\n');
        contentType = input.mid(header.size(), end < 0 ? -1 : end - header.size()).trimmed();
        body = end < 0 ? QByteArray() : input.mid(end + 1);
    }
    body.detach();   // its own bytes, so that reading past the end is caught

    const net::DecodedText decoded = net::decodeBody(body, contentType);
    const net::JsonText text = net::jsonText(body, contentType);
    if (decoded.ok != text.ok)
        fault("the text decoding and the JSON text disagree on the body");
    if (!decoded.ok && (decoded.error.isEmpty() || text.error.isEmpty()))
        fault("a decoding failure without a reason");
    if (decoded.ok && decoded.text.toUtf8() != text.utf8)
        fault("the JSON text is not the decoded text");

    const std::optional<QList<QJsonObject>> rows = net::rowsFromJsonBody(body, contentType);
    checkRecords<Client>(body, contentType, rows, text);
    checkRecords<Labour>(body, contentType, rows, text);
    checkRecords<Deployment>(body, contentType, rows, text);
    checkRecords<Invoice>(body, contentType, rows, text);
    checkRecords<Timesheet>(body, contentType, rows, text);
    return 0;
}
