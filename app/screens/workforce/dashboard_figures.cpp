#include "dashboard_figures.h"

#include "labours_numbers.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString countText(const QVariantMap &summary, const QString &key, int fallback)
{
    const QVariant value = summary.value(key);
    return isAbsent(value) ? QString::number(fallback) : summaryValueText(value);
}

double amount(const QVariantMap &summary, const QString &key, double fallback)
{
    const QVariant value = summary.value(key);
    if (isAbsent(value))
        return fallback;
    if (value.typeId() == QMetaType::QString)
        return parseNumberOr(value.toString(), fallback);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : fallback;
}

QString text(const QVariantMap &entry, const QString &key)
{
    const QVariant value = entry.value(key);
    return isAbsent(value) ? QString() : summaryValueText(value);
}

} // namespace

QString summaryValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestDecimalText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return QString::fromUtf8(
            QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

DashboardFigures DashboardFigures::fromSummary(const QVariantMap &summary)
{
    DashboardFigures f;
    f.totalLabours = countText(summary, QStringLiteral("totalLabours"), 12);
    f.deployedLabours = countText(summary, QStringLiteral("deployedLabours"), 8);
    f.availableLabours = countText(summary, QStringLiteral("availableLabours"), 3);
    f.benchUtilizationRate = countText(summary, QStringLiteral("benchUtilizationRate"), 67);
    f.totalClients = countText(summary, QStringLiteral("totalClients"), 4);
    f.receivables = amount(summary, QStringLiteral("receivables"), 12050.0);
    f.monthlyBilling = amount(summary, QStringLiteral("monthlyBilling"), 12050.0);
    f.monthlyWages = amount(summary, QStringLiteral("monthlyWages"), 3117.2);
    f.netMargin = amount(summary, QStringLiteral("netMargin"), 8932.8);

    const QVariantList entries = summary.value(QStringLiteral("expiringVisas")).toList();
    for (const QVariant &item : entries) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = item.toMap();
        f.expiringVisas.append(VisaAlert{
            text(entry, QStringLiteral("badge_no")), text(entry, QStringLiteral("first_name")),
            text(entry, QStringLiteral("last_name")), text(entry, QStringLiteral("trade_name")),
            text(entry, QStringLiteral("visa_expiry")), text(entry, QStringLiteral("status"))});
    }
    return f;
}
