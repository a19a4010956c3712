// The server's reading of a JSON request body: any bytes either give typed
// values that keep the server's rules or are refused with a 400.

#include "repo/record_schema.h"
#include "service/api_error.h"
#include "service/json_input.h"
#include "service/sent_values.h"
#include "service/text_limits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void requireSaneAmount(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > JsonInput::maxAmount)
        std::abort();
}

template <typename Read>
void refusedOr(Read read)
{
    try {
        read();
    } catch (const ApiError &error) {
        if (error.status() != 400 || error.message().isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string body(reinterpret_cast<const char *>(data), size);
    refusedOr([&] {
        const JsonInput input = JsonInput::parse(body);
        for (const RecordSchema *schema : {&clientSchema(), &labourSchema()}) {
            for (bool newRecord : {true, false}) {
                refusedOr([&] {
                    const QJsonObject values = sentValues(*schema, input, newRecord);
                    for (const FieldSpec &spec : schema->fields) {
                        if (spec.kind == FieldSpec::Kind::Real && values.contains(spec.key))
                            requireSaneAmount(values.value(spec.key).toDouble());
                        if (values.value(spec.key).toString().contains(QChar(0)))
                            std::abort(); // no text column can store U+0000
                        if (values.value(spec.key).toString().size() > TextLimits::maxChars(spec.key))
                            std::abort(); // no text past its field's cap
                    }
                });
            }
        }
        // The other readers, on every key the body has.
        for (const QString &key : input.object().keys()) {
            refusedOr([&] { requireSaneAmount(input.amount(key, 0)); });
            refusedOr([&] { requireSaneAmount(input.balance(key, 0)); });
            refusedOr([&] { input.integer(key, 0); });
            refusedOr([&] { input.text(key); });
            refusedOr([&] { input.requiredText(key); });
            refusedOr([&] { input.number(key, 0); });
        }
    });
    return 0;
}
