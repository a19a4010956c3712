#pragma once
// The saved settings of the current user: one typed JSON object in
// "preferences.json" inside the per-user application-data folder (company
// "Varnel", product "Varnel Crewmark"). Text, integer and true/false values keep
// their kinds, so a value of another kind under a key is detected on read.
//
// Every write is a complete transaction of its own: the file is read afresh, the
// one key is changed and the whole object is committed atomically (QSaveFile), so
// a failure or a crash leaves the file as the last completed write left it, and
// interleaved writers never undo each other's keys. UI thread only.

#include <QJsonObject>
#include <QString>

#include <optional>

class PreferencesStore {
public:
    // Where the store lives: preferences.json in QStandardPaths::AppDataLocation,
    // or the path given to setFilePath.
    static QString filePath();
    static void setFilePath(const QString &path); // empty: back to the default place

    // Opens the store: a missing file is an empty store; a file that cannot be read
    // or does not hold a JSON object is an error.
    bool open(QString *error);

    bool contains(const QString &key) const { return m_values.contains(key); }

    // Typed reads of the opened store: true with `out` empty when the key is absent,
    // false with an error when the stored value has another kind.
    bool readText(const QString &key, std::optional<QString> *out, QString *error) const;
    bool readInt(const QString &key, std::optional<int> *out, QString *error) const;
    bool readBool(const QString &key, std::optional<bool> *out, QString *error) const;

    // Writes, each committed to the file before it returns.
    bool writeText(const QString &key, const QString &value, QString *error);
    bool writeInt(const QString &key, int value, QString *error);
    bool writeBool(const QString &key, bool value, QString *error);
    bool remove(const QString &key, QString *error); // an absent key is removed already

private:
    bool write(const QString &key, const std::optional<QJsonValue> &value, QString *error);
    static bool readFile(const QString &path, QJsonObject *out, QString *error);

    QString m_path;
    QJsonObject m_values;
};
