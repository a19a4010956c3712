/*
 * Builds the pieces of SQL text: quoted strings, plain numbers and backquoted table names.
 * sqlString() can write any text, while the other two return nothing for input they refuse, so
 * callers must test the result.
 */
#include "sql_literal.h"

#include <cmath>

#include <QLocale>

namespace net {

QString sqlString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    out += u'\'';
    for (QChar c : text) {
        switch (c.unicode()) {
        // The backslash is doubled because it starts the other escapes; a text ending in one would
        // otherwise swallow the closing quote.
        case u'\\': out += QLatin1StringView("\\\\"); break;
        case u'\'': out += QLatin1StringView("\\'"); break;
        case u'"':  out += QLatin1StringView("\\\""); break;
        case 0:     out += QLatin1StringView("\\0"); break;
        case u'\n': out += QLatin1StringView("\\n"); break;
        case u'\r': out += QLatin1StringView("\\r"); break;
        case 0x1A:  out += QLatin1StringView("\\Z"); break;
        default:    out += c; break;
        }
    }
    out += u'\'';
    return out;
}

std::optional<QString> sqlNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return QStringLiteral("0");   // also for -0
    // Gives the fewest digits that read back as the same double: 0.1 stays 0.1, and 1e21 is
    // written out with its zeros.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<QString> companyTable(const QString &dataId, const QString &table)
{
    if (dataId.isEmpty())
        return std::nullopt;
    for (QChar c : dataId) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                             || (c >= u'0' && c <= u'9') || c == u'_';
        if (!allowed)
            return std::nullopt;
    }
    return u'`' + dataId + table + u'`';
}

} // namespace net
