#include "service/session_policy.h"

#include <QRegularExpression>

std::optional<std::chrono::seconds> SessionPolicy::parseDuration(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,9})([smhd])$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 amount = match.captured(1).toLongLong();
    if (amount <= 0)
        return std::nullopt;
    qint64 unit = 1;
    switch (match.captured(2).at(0).unicode()) {
    case u'm': unit = 60; break;
    case u'h': unit = 3600; break;
    case u'd': unit = 86400; break;
    default: break;
    }
    return std::chrono::seconds(amount * unit);
}
