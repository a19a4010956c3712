#include "screens/operations/mobilisation_form.h"

#include "screens/workforce/labours_numbers.h"
#include "ui/amount.h"
#include "ui/typed_number.h"

#include <QLocale>

#include <cmath>

namespace {

// value × 1.25 worked out on the value's decimal digits, so a rate typed as
// 3.3 gives exactly 4.125 (which then rounds up) and not its binary neighbour.
double timesOneAndAQuarter(double value)
{
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString digits = dot < 0 ? text : text.left(dot) + text.mid(dot + 1);
    const qsizetype decimals = dot < 0 ? 0 : text.size() - dot - 1;
    bool ok = false;
    const qlonglong whole = digits.toLongLong(&ok);
    if (!ok || digits.size() > 13 || !std::isfinite(value))
        return value * 1.25;
    // digits × 125 with two more decimals; at most 16 digits, read back exactly.
    QString product = QString::number(whole * 125).rightJustified(int(decimals) + 3, QLatin1Char('0'));
    product.insert(product.size() - (decimals + 2), QLatin1Char('.'));
    const double result = product.toDouble();
    return std::signbit(value) ? -result : result;
}

} // namespace

const QList<Choice> &MobilisationForm::shiftChoices()
{
    static const QList<Choice> choices = {
        {QStringLiteral("Day Shift (8 Hours)"), QStringLiteral("Day Shift")},
        {QStringLiteral("Night Shift (8 Hours)"), QStringLiteral("Night Shift")},
        {QStringLiteral("Extended 10h Shift"), QStringLiteral("Extended 10h Shift")},
    };
    return choices;
}

QList<Labour> MobilisationForm::bench(const QList<Labour> &workers)
{
    QList<Labour> out;
    for (const Labour &w : workers) {
        if (w.status == QLatin1String("Available"))
            out.append(w);
    }
    return out;
}

Client MobilisationForm::placeholderClient()
{
    return Client(1, QStringLiteral("Default Client"), QString(), QString(), QString(), QString(), QString(),
                  QString(), QStringLiteral("Muscat"), QStringLiteral("Net 30"), 10000, 0, QStringLiteral("Active"));
}

QString MobilisationForm::workerLabel(const Labour &worker)
{
    return worker.fullName() + QStringLiteral(" (") + worker.badge_no + QStringLiteral(" - ") + worker.trade_name
        + QLatin1Char(')');
}

QString MobilisationForm::hourlyRateLabel(const QString &currencyCode)
{
    return QStringLiteral("Agreed Hourly Rate (") + currencyCode + QLatin1Char(')');
}

QString MobilisationForm::otRateLabel(const QString &currencyCode)
{
    return QStringLiteral("Agreed OT Rate (") + currencyCode + QLatin1Char(')');
}

QString MobilisationForm::proposedHourlyRate(double billingRate)
{
    return formatNumber(billingRate, 2);
}

QString MobilisationForm::proposedOtRate(double billingRate)
{
    return formatNumber(timesOneAndAQuarter(billingRate), 2);
}

QString MobilisationForm::problem() const
{
    const TypedNumber hourly = TypedNumber::read(hourlyRateLabel(currencyCode), hourlyRate, NumberRange::hourlyRate());
    if (!hourly.ok())
        return hourly.problem;
    return TypedNumber::read(otRateLabel(currencyCode), otRate, NumberRange::hourlyRate()).problem;
}

double MobilisationForm::hourlyRateValue() const
{
    return TypedNumber::parse(hourlyRate).value_or(0);
}

double MobilisationForm::otRateValue() const
{
    return TypedNumber::parse(otRate).value_or(0);
}

OrderedJsonObject MobilisationForm::requestBody(const QDate &today) const
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("labour_id"), labourId);
    body.insert(QStringLiteral("client_id"), clientId);
    body.insert(QStringLiteral("site_id"), 1);
    body.insert(QStringLiteral("start_date"), today.toString(Qt::ISODate));
    body.insertDecimal(QStringLiteral("agreed_hourly_rate"), hourlyRateValue());
    body.insertDecimal(QStringLiteral("agreed_ot_rate"), otRateValue());
    body.insert(QStringLiteral("shift_type"), shiftType.isEmpty() ? defaultShift : shiftType);
    body.insert(QStringLiteral("notes"), notes.trimmed());
    return body;
}
