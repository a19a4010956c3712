#include "service/pay_period.h"

#include "service/api_error.h"

PayPeriod PayPeriod::month(const QString &month)
{
    QDate first;
    if (month.isEmpty()) {
        const QDate today = QDate::currentDate();
        first = QDate(today.year(), today.month(), 1);
    } else {
        first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
        if (!first.isValid() || month.size() != 7)
            throw ApiError(400, QStringLiteral("month must be written YYYY-MM"));
    }
    return PayPeriod{first, first.addMonths(1).addDays(-1)};
}
