#include "json_row_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace net {

namespace {

namespace od = simdjson::ondemand;

static_assert(kJsonReadPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

// The strings of one key. Values that repeat share one QString; a key whose
// values do not repeat (badges, passport numbers) stops being looked up once
// the table is full. A few thousand distinct values (family names, dates)
// are shared in full. An open-addressing table with a cheap hash: a look-up
// runs for most values of a reply.
class TextCache {
public:
    QString get(std::string_view utf8)
    {
        if (!m_open)
            return fromUtf8(utf8);
        ++m_lookups;
        const quint64 h = hash(utf8);
        if (!m_slots.empty()) {
            for (size_t i = size_t(h) & m_mask;; i = (i + 1) & m_mask) {
                const Slot &slot = m_slots[i];
                if (!slot.used)
                    break;
                if (slot.hash == h && slot.key == utf8) {
                    ++m_hits;
                    return slot.text;
                }
            }
        }
        QString text = fromUtf8(utf8);
        if (m_size < kCapacity) {
            insert(h, utf8, text);
        } else if (m_hits * 4 < m_lookups) {
            m_open = false;   // mostly distinct values: not worth a look-up each
            m_slots = {};
        }
        return text;
    }

private:
    static constexpr size_t kCapacity = 4096;   // values kept; the table stays at most half full

    // The views point into the text or the parser's string buffer, both of
    // which outlive the cache.
    struct Slot {
        quint64 hash = 0;
        std::string_view key;
        QString text;
        bool used = false;
    };

    static QString fromUtf8(std::string_view utf8)
    {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }

    static quint64 hash(std::string_view text)
    {
        quint64 h = 0x9E3779B97F4A7C15ull ^ text.size();
        const char *p = text.data();
        size_t n = text.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        if (n > 0) {
            quint64 word = 0;
            std::memcpy(&word, p, n);
            h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
            h ^= h >> 29;
        }
        return h;
    }

    void insert(quint64 h, std::string_view key, const QString &text)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        size_t i = size_t(h) & m_mask;
        while (m_slots[i].used)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{h, key, text, true};
        ++m_size;
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, m_slots.size() * 2)));
        m_mask = m_slots.size() - 1;
        for (Slot &slot : old) {
            if (!slot.used)
                continue;
            size_t i = size_t(slot.hash) & m_mask;
            while (m_slots[i].used)
                i = (i + 1) & m_mask;
            m_slots[i] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;   // a power of two in size
    size_t m_mask = 0;
    size_t m_size = 0;
    qsizetype m_lookups = 0;
    qsizetype m_hits = 0;
    bool m_open = true;
};

// The keys of interest; rows usually give them in the same order every time,
// so the key after the last one found is tried first.
class KeyTable {
public:
    explicit KeyTable(const QList<QByteArray> &keys)
    {
        for (const QByteArray &k : keys)
            m_keys.emplace_back(k.constData(), size_t(k.size()));
    }

    int find(std::string_view key)
    {
        const int n = int(m_keys.size());
        int i = m_next;
        for (int step = 0; step < n; ++step, i = next(i)) {
            if (m_keys[size_t(i)] == key) {
                m_next = next(i);
                return i;
            }
        }
        return -1;
    }

    // The key whose text starts at `raw` (just past its opening quote), when
    // it is one of ours written without escapes: its bytes and then the
    // closing quote. -2 when it is none of them as written (it may still be
    // one, escaped). Reads at most one byte past the longest key, which the
    // text's padding covers; never past `end`.
    int findWritten(const char *raw, const char *end)
    {
        const int n = int(m_keys.size());
        int i = m_next;
        for (int step = 0; step < n; ++step, i = next(i)) {
            const std::string_view key = m_keys[size_t(i)];
            if (size_t(end - raw) > key.size() && raw[key.size()] == '"'
                && std::memcmp(raw, key.data(), key.size()) == 0) {
                m_next = next(i);
                return i;
            }
        }
        return -2;
    }

    size_t size() const { return m_keys.size(); }

private:
    // The key after `i`, round to the first (no division: this runs for
    // every value of the reply).
    int next(int i) const { return i + 1 == int(m_keys.size()) ? 0 : i + 1; }

    std::vector<std::string_view> m_keys;
    int m_next = 0;
};

// A number that QJsonDocument refuses as out of range: a non-zero mantissa
// that the parser rounded to zero.
bool underflowed(std::string_view token)
{
    for (char c : token) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

class Walker {
public:
    Walker(const QList<QByteArray> &keys, RowSink &sink, const char *begin, const char *end)
        : m_keys(keys), m_caches(m_keys.size()), m_sink(sink), m_begin(begin), m_end(end)
    {
    }

    simdjson::error_code rows(od::document &doc)
    {
        od::array array;
        if (const auto e = doc.get_array().get(array))
            return e;
        // Every row starts with '{': their count bounds the number of rows,
        // and a search for one byte is far cheaper than counting the array's
        // elements. Room is made once from it.
        qsizetype braces = 0;
        for (const char *p = m_begin; (p = static_cast<const char *>(std::memchr(p, '{', size_t(m_end - p)))); ++p)
            ++braces;
        m_sink.expectRows(braces);
        // Every element is taken in turn, and every value in it (see read()),
        // so the walk stops at the first fault anywhere in the text.
        for (auto element : array) {
            od::object object;
            if (const auto e = element.get_object().get(object))
                return e;
            m_sink.beginRow();
            for (auto result : object) {
                od::field field;
                if (const auto e = std::move(result).get(field))
                    return e;
                int index = m_keys.findWritten(field.key().raw(), m_end);
                if (index == -2) {
                    std::string_view key;
                    if (!plainText(field.key().raw(), key)) {
                        if (const auto e = field.unescaped_key().get(key))
                            return e;
                    }
                    index = m_keys.find(key);
                }
                if (const auto e = read(field.value(), index, m_value))
                    return e;
                if (index >= 0)
                    m_sink.value(index, std::move(m_value));
                clear(m_value);
            }
            m_sink.endRow();
        }
        // Nothing but white space after the array.
        const char *rest = nullptr;
        if (!doc.current_location().get(rest))
            return simdjson::TRAILING_CONTENT;
        return simdjson::SUCCESS;
    }

private:
    // One value object serves every field: it is emptied after each.
    static void clear(FieldValue &value)
    {
        if (value.kind == FieldValue::Kind::Container)
            value.container = QJsonValue();
        value.kind = FieldValue::Kind::Missing;
        value.text = QString();
    }

    // The text of a string token (from its opening quote to the next
    // structural character, white space included) when it holds no escape.
    static bool plainToken(std::string_view token, std::string_view &out)
    {
        size_t n = token.size();
        while (n > 0 && (token[n - 1] == ' ' || token[n - 1] == '\n' || token[n - 1] == '\r' || token[n - 1] == '\t'))
            --n;
        if (n < 2 || token[n - 1] != '"')
            return false;
        const std::string_view text = token.substr(1, n - 2);
        if (std::memchr(text.data(), '\\', text.size()))
            return false;
        out = text;
        return true;
    }

    // The text of a string that starts at `begin` (just past its opening
    // quote) when it holds no escape; false when it does.
    bool plainText(const char *begin, std::string_view &out) const
    {
        const char *quote = static_cast<const char *>(std::memchr(begin, '"', size_t(m_end - begin)));
        if (!quote)
            return false;
        const size_t length = size_t(quote - begin);
        if (std::memchr(begin, '\\', length))
            return false;
        out = std::string_view(begin, length);
        return true;
    }

    // One value, checked in full; `index` < 0 for a key nobody reads.
    simdjson::error_code read(od::value v, int index, FieldValue &out)
    {
        od::json_type type;
        if (const auto e = v.type().get(type))
            return e;
        switch (type) {
        case od::json_type::string: {
            // Stage one has checked the UTF-8 and that no control character is
            // left unescaped: a text without escapes is used where it stands.
            // Either way the value is taken, so that the parser goes on from
            // the token after it and checks it: a value left untaken is
            // skipped over by bracket depth alone, which lets a stray ':' or
            // ']' pass.
            std::string_view text;
            if (plainToken(v.raw_json_token(), text)) {
                od::raw_json_string taken;
                if (const auto e = v.get_raw_json_string().get(taken))
                    return e;
            } else if (const auto e = v.get_string().get(text)) {
                return e;
            }
            if (index >= 0) {
                out.kind = FieldValue::Kind::Text;
                out.text = m_caches[size_t(index)].get(text);
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::number:
            return number(v, out);
        case od::json_type::boolean: {
            bool b = false;
            if (const auto e = v.get_bool().get(b))
                return e;
            out.kind = FieldValue::Kind::Bool;
            out.boolean = b;
            return simdjson::SUCCESS;
        }
        case od::json_type::null: {
            bool isNull = false;
            if (const auto e = v.is_null().get(isNull))
                return e;
            if (!isNull)
                return simdjson::N_ATOM_ERROR;
            out.kind = FieldValue::Kind::Null;
            return simdjson::SUCCESS;
        }
        case od::json_type::array:
        case od::json_type::object:
            return container(v, type, out);
        }
        return simdjson::INCORRECT_TYPE;
    }

    // Kinds as QJsonDocument gives them: an integer literal within 64 bits is
    // an integer; any other number a double, or an integer when it is whole
    // and within 64 bits.
    static simdjson::error_code number(od::value &v, FieldValue &out)
    {
        od::number n;
        if (const auto e = v.get_number().get(n)) {
            // An integer beyond 64 bits: only its double reading exists.
            double d = 0;
            if (v.get_double().get(d))
                return e;
            out = FieldValue::ofNumber(d);
            return simdjson::SUCCESS;
        }
        switch (n.get_number_type()) {
        case od::number_type::signed_integer:
            out = FieldValue::ofInteger(n.get_int64());
            return simdjson::SUCCESS;
        case od::number_type::unsigned_integer:
            out = FieldValue::ofNumber(double(n.get_uint64()));
            return simdjson::SUCCESS;
        case od::number_type::floating_point_number:
            if (n.get_double() == 0 && underflowed(v.raw_json_token()))
                return simdjson::NUMBER_ERROR;
            out = FieldValue::ofNumber(n.get_double());
            return simdjson::SUCCESS;
        }
        return simdjson::NUMBER_ERROR;
    }

    // An array or object: its text, read in full by QJsonDocument (rare in rows).
    static simdjson::error_code container(od::value &v, od::json_type type, FieldValue &out)
    {
        std::string_view raw;
        if (type == od::json_type::array) {
            od::array a;
            if (const auto e = v.get_array().get(a))
                return e;
            if (const auto e = a.raw_json().get(raw))
                return e;
        } else {
            od::object o;
            if (const auto e = v.get_object().get(o))
                return e;
            if (const auto e = o.raw_json().get(raw))
                return e;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size())), &error);
        if (error.error != QJsonParseError::NoError)
            return simdjson::TAPE_ERROR;
        out.kind = FieldValue::Kind::Container;
        out.container = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        return simdjson::SUCCESS;
    }

    KeyTable m_keys;
    std::vector<TextCache> m_caches;
    FieldValue m_value;
    RowSink &m_sink;
    const char *m_begin; // the text
    const char *m_end;   // the end of the text
};

} // namespace

bool readJsonRows(const QByteArray &utf8, const QList<QByteArray> &keys, RowSink &sink, QString *error)
{
    auto fail = [error](simdjson::error_code e) {
        if (error)
            *error = QStringLiteral("invalid JSON: ") + QString::fromUtf8(simdjson::error_message(e));
        return false;
    };
    // The parser reads up to SIMDJSON_PADDING bytes past the end (without
    // using them): a body with that much room left in its buffer is read in
    // place, any other is copied.
    simdjson::padded_string copy;
    const char *data = utf8.constData();
    size_t capacity = size_t(utf8.capacity());
    if (capacity < size_t(utf8.size()) + simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(utf8.constData(), size_t(utf8.size()));
        data = copy.data();
        capacity = copy.size() + simdjson::SIMDJSON_PADDING;
    }
    // One parser serves the process: its index of the text (some 30 MB for
    // 100,000 workers) is made once and reused, rather than mapped and
    // faulted in afresh for every reply. A reply read while another is being
    // read gets a parser of its own.
    static std::mutex sharedParserInUse;
    static od::parser sharedParser;
    std::unique_lock<std::mutex> shared(sharedParserInUse, std::try_to_lock);
    od::parser ownParser;
    od::parser &parser = shared.owns_lock() ? sharedParser : ownParser;
    od::document doc;
    if (const auto e = parser.iterate(data, size_t(utf8.size()), capacity).get(doc))
        return fail(e);
    Walker walker(keys, sink, data, data + utf8.size());
    if (const auto e = walker.rows(doc))
        return fail(e);
    return true;
}

} // namespace net
