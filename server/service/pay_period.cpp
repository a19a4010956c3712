#include "service/pay_period.h"

#include "service/api_error.h"
#include "service/iso_date.h"

PayPeriod PayPeriod::month(const QString &month)
{
    QDate first;
    if (month.isEmpty()) {
        const QDate today = QDate::currentDate();
        first = QDate(today.year(), today.month(), 1);
    } else {
        first = IsoDate::parseMonth(month);
        if (!first.isValid())
            throw ApiError(400, QStringLiteral("month must be written YYYY-MM"));
    }
    return PayPeriod{first, first.addMonths(1).addDays(-1)};
}
