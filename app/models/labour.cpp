#include "labour.h"

#include <optional>

#include <QRegularExpression>

#include "record_fields.h"

Labour::Labour(int id, QString badge_no, QString first_name, QString last_name, QString nationality,
               QString trade_name, QString skill_level, QString mobile, QString passport_no,
               QString passport_expiry, QString national_id, QString id_expiry, QString visa_status,
               QString visa_expiry, double hourly_cost_rate, double hourly_billing_rate,
               QString camp_location, QString status, QString notes)
    : id(id), badge_no(std::move(badge_no)), first_name(std::move(first_name)),
      last_name(std::move(last_name)), nationality(std::move(nationality)),
      trade_name(std::move(trade_name)), skill_level(std::move(skill_level)),
      mobile(std::move(mobile)), passport_no(std::move(passport_no)),
      passport_expiry(std::move(passport_expiry)), national_id(std::move(national_id)),
      id_expiry(std::move(id_expiry)), visa_status(std::move(visa_status)),
      visa_expiry(std::move(visa_expiry)), hourly_cost_rate(hourly_cost_rate),
      hourly_billing_rate(hourly_billing_rate), camp_location(std::move(camp_location)),
      status(std::move(status)), notes(std::move(notes))
{
}

const RecordSchema<Labour> &Labour::schema()
{
    static const RecordSchema<Labour> s{
        {"id", &Labour::id},
        {"badge_no", &Labour::badge_no},
        {"first_name", &Labour::first_name},
        {"last_name", &Labour::last_name},
        {"nationality", &Labour::nationality},
        {"trade_name", &Labour::trade_name},
        {"skill_level", &Labour::skill_level},
        {"mobile", &Labour::mobile},
        {"passport_no", &Labour::passport_no},
        {"passport_expiry", &Labour::passport_expiry},
        {"national_id", &Labour::national_id},
        {"id_expiry", &Labour::id_expiry},
        {"visa_status", &Labour::visa_status},
        {"visa_expiry", &Labour::visa_expiry},
        {"hourly_cost_rate", &Labour::hourly_cost_rate},
        {"hourly_billing_rate", &Labour::hourly_billing_rate},
        {"camp_location", &Labour::camp_location},
        {"status", &Labour::status},
        {"notes", &Labour::notes},
        {"bank_code", &Labour::bank_code},
        {"bank_account", &Labour::bank_account},
    };
    return s;
}

Labour Labour::fromJson(const QJsonObject &row)
{
    return schema().read(row);
}

OrderedJsonObject Labour::toJson() const
{
    return schema().toJson(*this);
}

QString Labour::fullName() const
{
    return (first_name + u' ' + last_name).trimmed();
}

namespace {

// The local calendar date on which the visa expires, or nothing when the text
// is not one of the accepted date / date-time forms or not a real calendar
// moment. A moment with a zone is taken to local time first.
std::optional<QDate> parseExpiryDate(const QString &text)
{
    // The common case, a bare YYYY-MM-DD, without the pattern engine.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && text[i] >= u'0' && text[i] <= u'9';
        if (digits) {
            const QDate date(QStringView(text).left(4).toInt(), QStringView(text).mid(5, 2).toInt(),
                             QStringView(text).mid(8, 2).toInt());
            return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        }
    }

    static const QRegularExpression extended(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"
        "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?"
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));

    QRegularExpressionMatch m = extended.match(text);
    const bool isExtended = m.hasMatch();
    if (!isExtended) {
        m = compact.match(text);
        if (!m.hasMatch())
            return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!isExtended || !m.hasCaptured(4))
        return date;

    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return date;   // already local

    int offsetSeconds = 0;
    if (zone != u"Z") {
        const int sign = zone.front() == u'-' ? -1 : 1;
        const QString digits = zone.mid(1).remove(u':');
        const int offHours = digits.left(2).toInt();
        const int offMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (offHours > 23 || offMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offHours * 3600 + offMinutes * 60);
    }
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime().date();
}

int daysBetween(const QString &visaExpiry, const QDate &today)
{
    if (visaExpiry.isEmpty())
        return 999;
    const std::optional<QDate> expiry = parseExpiryDate(visaExpiry);
    if (!expiry)
        return 999;
    return int(today.daysTo(*expiry));
}

} // namespace

int Labour::daysUntilVisaExpiry() const
{
    return daysBetween(visa_expiry, QDate::currentDate());
}

int Labour::daysUntilVisaExpiry(const QDateTime &now) const
{
    return daysBetween(visa_expiry, now.toLocalTime().date());
}
