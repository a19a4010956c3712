#include "net/idempotency_key.h"

#include <QUuid>

namespace net {

QByteArray newIdempotencyKey()
{
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

} // namespace net
