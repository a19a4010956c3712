#include "session/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace {

QString &pathOverride()
{
    static QString path;
    return path;
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::Bool: return QStringLiteral("true/false");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    default: return QStringLiteral("undefined");
    }
}

QString mismatch(const QString &key, const QJsonValue &value, const char *expected)
{
    return QStringLiteral("the value stored under \"%1\" is %2, expected %3")
        .arg(key, kindName(value), QLatin1String(expected));
}

} // namespace

QString PreferencesStore::filePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("preferences.json"));
}

void PreferencesStore::setFilePath(const QString &path)
{
    pathOverride() = path;
}

bool PreferencesStore::readFile(const QString &path, QJsonObject *out, QString *error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("no per-user application-data folder");
        return false;
    }
    QFile file(path);
    if (!file.exists()) {
        *out = QJsonObject();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 is not valid JSON: %2 at offset %3")
                     .arg(QDir::toNativeSeparators(path), parse.errorString())
                     .arg(parse.offset);
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 does not hold a JSON object").arg(QDir::toNativeSeparators(path));
        return false;
    }
    *out = doc.object();
    return true;
}

bool PreferencesStore::open(QString *error)
{
    m_path = filePath();
    return readFile(m_path, &m_values, error);
}

bool PreferencesStore::readText(const QString &key, std::optional<QString> *out, QString *error) const
{
    out->reset();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return true;
    if (!it->isString()) {
        *error = mismatch(key, *it, "text");
        return false;
    }
    *out = it->toString();
    return true;
}

bool PreferencesStore::readInt(const QString &key, std::optional<int> *out, QString *error) const
{
    out->reset();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return true;
    const double number = it->toDouble();
    if (!it->isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        *error = mismatch(key, *it, "an integer");
        return false;
    }
    *out = static_cast<int>(number);
    return true;
}

bool PreferencesStore::readBool(const QString &key, std::optional<bool> *out, QString *error) const
{
    out->reset();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return true;
    if (!it->isBool()) {
        *error = mismatch(key, *it, "true/false");
        return false;
    }
    *out = it->toBool();
    return true;
}

bool PreferencesStore::writeText(const QString &key, const QString &value, QString *error)
{
    return write(key, QJsonValue(value), error);
}

bool PreferencesStore::writeInt(const QString &key, int value, QString *error)
{
    return write(key, QJsonValue(qint64(value)), error);
}

bool PreferencesStore::writeBool(const QString &key, bool value, QString *error)
{
    return write(key, QJsonValue(value), error);
}

bool PreferencesStore::remove(const QString &key, QString *error)
{
    return write(key, std::nullopt, error);
}

bool PreferencesStore::write(const QString &key, const std::optional<QJsonValue> &value, QString *error)
{
    if (m_path.isEmpty())
        m_path = filePath();
    // Start from what is on disk now: another writer may have committed meanwhile.
    QJsonObject values;
    if (!readFile(m_path, &values, error))
        return false;
    if (value)
        values.insert(key, *value);
    else if (values.contains(key))
        values.remove(key);
    else {
        m_values = values;
        return true;
    }

    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    // The settings name the user and the company: readable by their owner only,
    // a file left readable by an earlier version included.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.setPermissions(ownerOnly)) {
        *error = QStringLiteral("cannot restrict %1 to its owner: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    m_values = values;
    return true;
}
