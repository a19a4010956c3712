#include "visa_bands.h"

#include "theme/app_theme.h"

VisaBand visaBandFor(int daysLeft)
{
    if (daysLeft <= 30)
        return VisaBand::Critical;
    if (daysLeft <= 60)
        return VisaBand::Warning;
    return VisaBand::Compliant;
}

QColor visaBandColour(VisaBand band)
{
    switch (band) {
    case VisaBand::Critical: return AppTheme::critical();
    case VisaBand::Warning: return AppTheme::warning();
    case VisaBand::Compliant: break;
    }
    return AppTheme::good();
}

QString visaCellText(const QString &visaExpiry, int daysLeft)
{
    const QString days = isVisaExpired(daysLeft) ? QStringLiteral("Expired")
                                                 : QString::number(daysLeft) + QStringLiteral(" d");
    return visaExpiry + QStringLiteral(" (") + days + QLatin1Char(')');
}

QString visaDaysLeftText(int daysLeft)
{
    return isVisaExpired(daysLeft) ? QStringLiteral("EXPIRED")
                                   : QString::number(daysLeft) + QStringLiteral(" Days Left");
}
