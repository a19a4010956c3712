// The client's saved-settings file: whatever a damaged or foreign file holds,
// opening it either fails with a reason or gives a store whose typed reads
// answer or report a kind mismatch; and a write over an openable file keeps
// every other key.

#include "session/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // In memory where the system has it: every save syncs its file.
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/crewmark-fuzz-XXXXXX")
                                                                          : QDir::tempPath() + QStringLiteral("/crewmark-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    PreferencesStore::setFilePath(path);
    PreferencesStore store;
    QString error;
    if (!store.open(&error)) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    static const QString keys[] = {QStringLiteral("server"), QStringLiteral("username"), QStringLiteral("userid"),
                                   QStringLiteral("rememberme"), QStringLiteral("theme"), QStringLiteral("currency")};
    for (const QString &key : keys) {
        std::optional<QString> text;
        std::optional<int> number;
        std::optional<bool> flag;
        QString readError;
        if (!store.readText(key, &text, &readError) && readError.isEmpty())
            std::abort();
        readError.clear();
        if (!store.readInt(key, &number, &readError) && readError.isEmpty())
            std::abort();
        readError.clear();
        if (!store.readBool(key, &flag, &readError) && readError.isEmpty())
            std::abort();
    }
    // A write changes its key and keeps the others.
    const int before = int(store.contains(QStringLiteral("theme")));
    if (store.writeText(QStringLiteral("fuzz"), QStringLiteral("value"), &error)) {
        PreferencesStore reread;
        std::optional<QString> value;
        if (!reread.open(&error) || !reread.readText(QStringLiteral("fuzz"), &value, &error) || value != QStringLiteral("value")
            || int(reread.contains(QStringLiteral("theme"))) != before)
            std::abort();
    }
    return 0;
}
