#include "record_list.h"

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

// Rows from the reader into records, through the record type's schema. The
// records are made all at once when their number is known and each is filled
// where it stands: none is built elsewhere and moved in.
template<typename Record>
class RecordSink final : public RowSink {
public:
    explicit RecordSink(QList<Record> &out) : m_builder(Record::schema()), m_out(out) {}

    void expectRows(qsizetype count) override
    {
        m_out.reserve(count);
        adviseHugePages(m_out.constData(), size_t(count) * sizeof(Record));
        m_out.resize(count);
    }
    void beginRow() override
    {
        if (m_next == m_out.size())
            m_out.emplaceBack();
        m_builder.begin(m_out.data()[m_next++]);
    }
    void value(int keyIndex, FieldValue &&value) override { m_builder.set(keyIndex, std::move(value)); }
    void endRow() override { m_builder.finish(); }

private:
    typename RecordSchema<Record>::Builder m_builder;
    QList<Record> &m_out;
    qsizetype m_next = 0;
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
        RecordSink<Record> sink(records);
        if (readJsonRows(body, Record::schema().keys(), sink))
            return records;
        records = {};
    }
    const JsonText text = jsonText(body, contentType);
    if (!text.ok)
        return std::nullopt;
    if (!utf8) {
        RecordSink<Record> sink(records);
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
