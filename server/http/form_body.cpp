#include "http/form_body.h"

#include "service/api_error.h"

#include <QList>
#include <QStringDecoder>

namespace {
QByteArray decoded(QByteArray part)
{
    part.replace('+', ' ');
    return QByteArray::fromPercentEncoding(part);
}
} // namespace

std::optional<QString> formField(const QByteArray &body, const QByteArray &name)
{
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = decoded(eq < 0 ? pair : pair.left(eq));
        if (key != name)
            continue;
        const QByteArray value = eq < 0 ? QByteArray() : decoded(pair.mid(eq + 1));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(value);
        if (decoder.hasError())
            throw ApiError(400, QStringLiteral("form field \"%1\" is not valid UTF-8").arg(QString::fromLatin1(name)));
        return text;
    }
    return std::nullopt;
}
