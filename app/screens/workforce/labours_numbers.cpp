#include "labours_numbers.h"

#include <QLocale>

#include <cmath>

double parseNumberOr(const QString &text, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Infinity and NaN cannot be stored or sent as JSON numbers.
    return ok && std::isfinite(value) ? value : fallback;
}

QString shortestDecimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || (magnitude != 0.0 && magnitude < 1e-6))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
