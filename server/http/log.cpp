#include "http/log.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <mutex>

QString escapedForLog(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x{%1}").arg(unsigned(u), 0, 16);
        else
            out += c;
    }
    return out;
}

void logLine(const QString &line)
{
    static std::mutex mutex;
    const QByteArray text = (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + escapedForLog(line)).toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fputc('\n', stderr);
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
