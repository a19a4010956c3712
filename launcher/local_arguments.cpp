/*
 * Copies the program's arguments after checking each by decoding it, keeping one entry per
 * argument.
 */
#include "local_arguments.h"

#include <QStringDecoder>

namespace local_arguments {

QByteArray toUtf8(const char *argument)
{
    if (!argument)
        return {};
    const QByteArray bytes(argument);
    // Stateless makes a sequence cut off at the end an error instead of input awaiting more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.toUtf8();
}

QList<QByteArray> fromLocal(int argc, const char *const *argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(toUtf8(argv[i]));
    return arguments;
}

} // namespace local_arguments
