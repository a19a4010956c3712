/*
 * Rounds amounts on their decimal digits, held as text, and appends the currency. Both
 * formatAmount overloads end in formatNumber, so rounding and sign rules live in one place.
 */
#include "ui/amount.h"

#include "session/global.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

QString formatNumber(double value, int decimals)
{
    // A negative count would index before the first fraction digit below.
    decimals = qBound(0, decimals, 17);
    if (!std::isfinite(value))
        return QString::number(value, 'f', decimals);

    // The shortest decimal text that reads back as `value` ("1.005", "2.5"), so
    // rounding works on the digits people see, not on the binary neighbour.
    const bool negative = std::signbit(value);
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);

    bool roundUp = false;
    if (frac.size() > decimals) {
        // For 1.005 with two decimals the fraction is "005"; its third digit, 5, rounds up.
        roundUp = frac.at(decimals) >= QLatin1Char('5'); // half or more: away from zero
        frac.truncate(decimals);
    } else {
        frac = frac.leftJustified(decimals, QLatin1Char('0'));
    }

    QString digits = intPart + frac;
    if (roundUp) {
        // The carry runs leftwards through nines: 9.995 at two decimals goes from "999" to "000",
        // then gains a leading 1 and becomes "10.00".
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }

    QString result = decimals > 0
        ? digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals)
        : digits;
    // Tested after rounding, so -0.004 at two decimals gives "0.00".
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    if (negative && !zero)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString formatAmount(double value, int decimals, const QString &currency)
{
    return formatNumber(value, decimals) + QLatin1Char(' ') + currency;
}

QString formatAmount(double value, int decimals)
{
    return formatAmount(value, decimals, global::currencyCode);
}
