#include "command_line.h"

#include <QStringDecoder>

namespace command_line {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

QByteArray utf16ToUtf8(std::u16string_view argument)
{
    argument = argument.substr(0, maxArgumentUnits);
    QByteArray out;
    out.reserve(qsizetype(argument.size()));
    for (std::size_t i = 0; i < argument.size(); ++i) {
        char32_t code = argument[i];
        if (isHighSurrogate(argument[i])) {
            if (i + 1 >= argument.size() || !isLowSurrogate(argument[i + 1]))
                return {};
            code = 0x10000 + ((char32_t(argument[i]) - 0xD800) << 10) + (char32_t(argument[i + 1]) - 0xDC00);
            ++i;
        } else if (isLowSurrogate(argument[i])) {
            return {};
        }
        if (code < 0x80) {
            out.append(char(code));
        } else if (code < 0x800) {
            out.append(char(0xC0 | (code >> 6)));
            out.append(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.append(char(0xE0 | (code >> 12)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        } else {
            out.append(char(0xF0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3F)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

QByteArray localToUtf8(const char *argument)
{
    if (!argument)
        return {};
    const QByteArray bytes(argument);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.toUtf8();
}

QList<QByteArray> fromUtf16(const QList<std::u16string> &commandLine)
{
    QList<QByteArray> arguments;
    for (qsizetype i = 1; i < commandLine.size(); ++i)
        arguments.append(utf16ToUtf8(commandLine.at(i)));
    return arguments;
}

QList<QByteArray> fromLocal(int argc, const char *const *argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(localToUtf8(argv[i]));
    return arguments;
}

} // namespace command_line
