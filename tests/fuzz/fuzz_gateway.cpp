// The SQL gateway's reading of a statement: any text either becomes one of
// the accepted statements or is refused (a DomainError, which the gateway
// service answers 400); nothing else may happen.

#include "gateway/gateway_statement.h"
#include "gateway/sql_tokenizer.h"
#include "repo/domain_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const GatewayStatement statement = GatewayStatement::match(tokenizeSql(text));
        // An accepted statement names its company, or signs in.
        if (statement.kind != GatewayStatement::Kind::SignIn && statement.dataId.isEmpty())
            std::abort();
        if (statement.isInsert() && statement.values.isEmpty())
            std::abort();
    } catch (const DomainError &) {
    }
    return 0;
}
