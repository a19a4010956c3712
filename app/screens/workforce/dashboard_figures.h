#pragma once
// The figures the dashboard shows, read from a dashboard summary. A missing or
// null key takes the screen's own default; counts are shown in the text form
// they arrived in, amounts are read as real numbers.

#include <QList>
#include <QString>
#include <QVariantMap>

struct VisaAlert {
    QString badgeNo;
    QString firstName;
    QString lastName;
    QString tradeName;
    QString visaExpiry;
    QString status;
};

struct DashboardFigures {
    QString totalLabours;
    QString deployedLabours;
    QString availableLabours;
    QString benchUtilizationRate;
    QString totalClients;
    double receivables = 0;
    double monthlyBilling = 0;
    double monthlyWages = 0;
    double netMargin = 0;
    QList<VisaAlert> expiringVisas;

    static DashboardFigures fromSummary(const QVariantMap &summary);
};

// A summary value in its ordinary text form: integers as digits, reals in the
// shortest form with ".0" for whole numbers, text unchanged.
QString summaryValueText(const QVariant &value);
