#include "ui/typed_number.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<double> TypedNumber::parse(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^-?(?:[0-9]+|[0-9]{1,3}(?:,[0-9]{3})+)?(?:\\.[0-9]*)?$"));
    const QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    QString digits = t;
    digits.remove(u',');
    // At least one digit: "-", "." and "" write no number.
    if (!digits.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0.0 : value;   // no "-0"
}

QString TypedNumber::fieldName(const QString &label)
{
    QString name = label.trimmed();
    if (name.endsWith(QLatin1String(" *")))
        name.chop(2);
    return name.trimmed();
}

QString TypedNumber::grouped(double value)
{
    QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value, 'f', QLocale::FloatingPointShortest);
}

TypedNumber TypedNumber::read(const QString &label, const QString &text, const NumberRange &range)
{
    TypedNumber out;
    const QString name = fieldName(label);
    if (text.trimmed().isEmpty()) {
        out.problem = name + QStringLiteral(": enter a number.");
        return out;
    }
    const std::optional<double> value = parse(text);
    if (!value) {
        out.problem = name + QStringLiteral(": \u201C") + text.trimmed() + QStringLiteral("\u201D is not a number.");
        return out;
    }
    if (range.whole && std::floor(*value) != *value) {
        out.problem = name + QStringLiteral(" must be a whole number.");
        return out;
    }
    const bool low = range.aboveMin ? *value <= range.min : *value < range.min;
    if (low || *value > range.max) {
        out.problem = range.aboveMin
                          ? QStringLiteral("%1 must be more than %2 and at most %3.")
                                .arg(name, grouped(range.min), grouped(range.max))
                          : QStringLiteral("%1 must be from %2 to %3.").arg(name, grouped(range.min), grouped(range.max));
        return out;
    }
    out.value = *value;
    return out;
}
