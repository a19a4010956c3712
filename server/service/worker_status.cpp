#include "service/worker_status.h"

#include "service/api_error.h"

#include <QStringList>

namespace WorkerStatus {

QString settle(const QString &sent, const std::optional<QString> &stored, bool activeDeployment)
{
    static const QStringList choices{QStringLiteral("Available"), QStringLiteral("Deployed"), QStringLiteral("On Leave")};
    const bool unchanged = stored && sent == *stored;
    if (!unchanged && !choices.contains(sent))
        throw ApiError(400, QStringLiteral("field \"status\" must be one of %1").arg(choices.join(QStringLiteral(", "))));
    return activeDeployment ? QStringLiteral("Deployed") : sent;
}

} // namespace WorkerStatus
