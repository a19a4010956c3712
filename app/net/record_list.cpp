#include "record_list.h"

#include <algorithm>

#include "huge_pages.h"
#include "json_row_reader.h"
#include "reply_decoding.h"

#include "models/client.h"
#include "models/deployment.h"
#include "models/invoice.h"
#include "models/labour.h"
#include "models/timesheet.h"

namespace net {

namespace {

std::optional<QList<QJsonObject>> rowsFromParsed(ParsedJson parsed)
{
    if (!parsed.ok || !parsed.value.isArray())
        return std::nullopt;
    const QJsonArray array = parsed.value.toArray();
    parsed.value = QJsonValue();
    QList<QJsonObject> rows;
    rows.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        rows.append(element.toObject());
    }
    return rows;
}

// Rows from the reader into records, through the record type's schema. Room
// for the rows is made once, from the reader's bound, and each record is made
// when its row begins and filled where it stands: none is built elsewhere and
// moved in. The room made is at most twice the reply's own size, whatever the
// bound says (a reply of braces inside texts must not reserve gigabytes); a
// list that outgrows it grows by reallocation, the record types being
// relocatable.
template<typename Record>
class RecordSink final : public RowSink {
    static_assert(QTypeInfo<Record>::isRelocatable);

public:
    RecordSink(QList<Record> &out, qsizetype replyBytes)
        : m_builder(Record::schema()), m_out(out), m_replyBytes(replyBytes)
    {
    }

    void expectRows(qsizetype atMost) override
    {
        const qsizetype room = std::min<qsizetype>(atMost, 2 * m_replyBytes / qsizetype(sizeof(Record)) + 64);
        m_out.reserve(room);
        adviseHugePages(m_out.constData(), size_t(room) * sizeof(Record));
    }
    void beginRow() override { m_builder.begin(m_out.emplaceBack()); }
    void value(int keyIndex, FieldValue &&value) override { m_builder.set(keyIndex, std::move(value)); }
    void endRow() override { m_builder.finish(); }

private:
    typename RecordSchema<Record>::Builder m_builder;
    QList<Record> &m_out;
    const qsizetype m_replyBytes;
};

} // namespace

std::optional<QList<QJsonObject>> rowsFromJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    return rowsFromParsed(parseJsonBody(body, contentType));
}

template<typename Record>
std::optional<QList<Record>> recordsFromJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    QList<Record> records;
    // A UTF-8 body is read as it stands: the reader checks its UTF-8 itself.
    const bool utf8 = isUtf8Text(contentType);
    if (utf8) {
        RecordSink<Record> sink(records, body.size());
        if (readJsonRows(body, Record::schema().keys(), sink))
            return records;
        records = {};
    }
    const JsonText text = jsonText(body, contentType);
    if (!text.ok)
        return std::nullopt;
    if (!utf8) {
        RecordSink<Record> sink(records, text.utf8.size());
        if (readJsonRows(text.utf8, Record::schema().keys(), sink))
            return records;
        records = {};
    }
    // The few texts the fast reader is stricter about than QJsonDocument (a
    // leading byte-order mark, and every malformed reply) go through the
    // ordinary parse, which decides.
    const std::optional<QList<QJsonObject>> rows = rowsFromParsed(parseJsonText(text.utf8));
    if (!rows)
        return std::nullopt;
    return recordsFromRows<Record>(*rows);
}

template std::optional<QList<Client>> recordsFromJsonBody<Client>(const QByteArray &, const QByteArray &);
template std::optional<QList<Labour>> recordsFromJsonBody<Labour>(const QByteArray &, const QByteArray &);
template std::optional<QList<Deployment>> recordsFromJsonBody<Deployment>(const QByteArray &, const QByteArray &);
template std::optional<QList<Invoice>> recordsFromJsonBody<Invoice>(const QByteArray &, const QByteArray &);
template std::optional<QList<Timesheet>> recordsFromJsonBody<Timesheet>(const QByteArray &, const QByteArray &);

QFuture<std::optional<QList<QJsonObject>>> rowsFromJsonBodyAsync(const QByteArray &body,
                                                                 const QByteArray &contentType)
{
    return QtConcurrent::run([body, contentType] { return rowsFromJsonBody(body, contentType); });
}

} // namespace net
