#include "service/iso_date.h"

#include "service/api_error.h"

#include <QRegularExpression>

namespace IsoDate {

QDate parse(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})")));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QDate parseMonth(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})")));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), 1);
}

QDate require(const QString &field, const QString &text)
{
    const QDate date = parse(text);
    if (!date.isValid())
        throw ApiError(400, QStringLiteral("field \"%1\" must be a date written YYYY-MM-DD").arg(field));
    return date;
}

} // namespace IsoDate
