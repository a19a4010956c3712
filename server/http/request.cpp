#include "http/request.h"

#include "http/gzip_negotiation.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cctype>

namespace http {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

QByteArray formDecoded(QByteArray part)
{
    part.replace('+', ' ');
    return QByteArray::fromPercentEncoding(part);
}

} // namespace

std::optional<std::string_view> Request::header(std::string_view name) const
{
    for (const auto &[key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return std::string_view(value);
    return std::nullopt;
}

QString Request::param(const QByteArray &name) const
{
    const QByteArray text = QByteArray::fromStdString(query);
    for (const QByteArray &pair : text.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (formDecoded(eq < 0 ? pair : pair.left(eq)) != name)
            continue;
        return QString::fromUtf8(eq < 0 ? QByteArray() : formDecoded(pair.mid(eq + 1)));
    }
    return {};
}

bool Request::acceptsGzip() const
{
    const auto value = header("Accept-Encoding");
    return value && gzip::accepted(*value);
}

std::optional<QString> Request::fieldWithNul() const
{
    for (const QByteArray &pair : QByteArray::fromStdString(query).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = formDecoded(eq < 0 ? pair : pair.left(eq));
        const QByteArray value = eq < 0 ? QByteArray() : formDecoded(pair.mid(eq + 1));
        if (name.contains('\0') || value.contains('\0'))
            return QStringLiteral("query parameter \"%1\"").arg(QString::fromUtf8(name).remove(QChar(u'\0')));
    }
    for (const auto &[name, value] : headers)
        if (value.find('\0') != std::string::npos)
            return QStringLiteral("header \"%1\"").arg(QString::fromStdString(name));
    return std::nullopt;
}

std::string Request::mediaType() const
{
    const auto type = header("Content-Type");
    if (!type)
        return {};
    std::string media(type->substr(0, type->find(';')));
    const auto notBlank = [](unsigned char c) { return c != ' ' && c != '\t'; };
    media.erase(media.begin(), std::find_if(media.begin(), media.end(), notBlank));
    media.erase(std::find_if(media.rbegin(), media.rend(), notBlank).base(), media.end());
    std::transform(media.begin(), media.end(), media.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return media;
}

std::string decodePath(std::string_view encoded)
{
    return QByteArray::fromPercentEncoding(QByteArray(encoded.data(), qsizetype(encoded.size()))).toStdString();
}

} // namespace http
