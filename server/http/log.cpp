#include "http/log.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include <cstdio>
#include <mutex>

namespace {

bool needsEscape(char16_t u)
{
    return u == u'\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

// "2026-01-31T09:05:07.123Z " (UTC, to the millisecond, as Qt::ISODateWithMs
// writes it), with the part up to the second made once a second per thread.
void appendTime(QByteArray &out)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t second = std::time_t(ms / 1000);
    thread_local std::time_t madeFor = -1;
    thread_local char prefix[32];
    if (second != madeFor) {
        std::tm t{};
        gmtime_r(&second, &t);
        std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec);
        madeFor = second;
    }
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ ", int(ms % 1000));
    out.append(prefix).append(millis);
}

} // namespace

QString escapedForLog(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return needsEscape(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (needsEscape(u))
            out += QStringLiteral("\\x{%1}").arg(unsigned(u), 0, 16);
        else
            out += c;
    }
    return out;
}

namespace {

// The field with blanks (any Unicode white space) and '%' percent-encoded.
QString logField(const std::string &text)
{
    const QString field = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (field.isEmpty())
        return QStringLiteral("-");
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char('%') || c.isSpace()) {
            for (const char byte : QString(c).toUtf8())
                out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString requestForLog(const std::string &method, const std::string &path)
{
    return logField(method) + QLatin1Char(' ') + logField(path);
}

void logLine(const QString &line)
{
    static std::mutex mutex;
    QByteArray text;
    text.reserve(32 + line.size() * 3 + 1);
    appendTime(text);
    text.append(escapedForLog(line).toUtf8()).append('\n');
    // One write for the whole line (standard error is unbuffered).
    std::lock_guard lock(mutex);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void logQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt's own warnings (the database drivers') may end in the database's error
    // text, which can quote stored values: only the fixed part before the first
    // ": " is kept.
    const qsizetype colon = message.indexOf(QLatin1String(": "));
    const QString fixed = colon < 0 ? message.left(80) : message.left(std::min<qsizetype>(colon, 80));
    const char *kind = type == QtDebugMsg ? "debug" : type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning" : "error";
    logLine(QStringLiteral("Qt %1%2: %3")
                .arg(QString::fromLatin1(kind),
                     context.category && qstrcmp(context.category, "default") != 0
                         ? QStringLiteral(" (%1)").arg(QString::fromLatin1(context.category))
                         : QString(),
                     fixed));
    if (type == QtFatalMsg)
        std::abort();
}
