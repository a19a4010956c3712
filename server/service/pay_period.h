#pragma once

#include <QDate>
#include <QString>

// A calendar month: the pay period of the payroll and the "month" of the
// dashboard figures. Without a month given it is the current one (server's
// local date).
struct PayPeriod {
    QDate start;
    QDate end;

    // month: "YYYY-MM" or empty; anything else is an ApiError 400.
    static PayPeriod month(const QString &month = {});
    QString from() const { return start.toString(Qt::ISODate); }
    QString to() const { return end.toString(Qt::ISODate); }
};
