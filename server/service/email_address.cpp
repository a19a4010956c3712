#include "service/email_address.h"

#include <QRegularExpression>

bool isPlausibleEmail(const QString &text)
{
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_\\-.]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}")));
    return text.size() <= 254 && rule.match(text).hasMatch();
}
