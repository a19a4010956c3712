#include "http/log.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

void logLine(const QString &line)
{
    static std::mutex mutex;
    const QByteArray text = (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line).toUtf8();
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}
