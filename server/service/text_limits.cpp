#include "service/text_limits.h"

#include "service/api_error.h"

#include <QSet>

namespace TextLimits {

qsizetype maxChars(const QString &field)
{
    static const QSet<QString> shortFields{
        QStringLiteral("badge_no"),     QStringLiteral("client_code"),  QStringLiteral("passport_no"),
        QStringLiteral("national_id"),  QStringLiteral("cr_tax_number"), QStringLiteral("mobile"),
        QStringLiteral("phone"),        QStringLiteral("passport_expiry"), QStringLiteral("id_expiry"),
        QStringLiteral("visa_expiry"),  QStringLiteral("visa_status"),  QStringLiteral("status"),
        QStringLiteral("skill_level"),  QStringLiteral("start_date"),   QStringLiteral("passcode"),
    };
    return shortFields.contains(field) ? shortText : longText;
}

void require(const QString &field, const QString &text)
{
    const qsizetype most = maxChars(field);
    if (text.size() > most)
        throw ApiError(400, QStringLiteral("field \"%1\" must be at most %2 characters").arg(field).arg(most));
}

} // namespace TextLimits
