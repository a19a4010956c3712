#pragma once
// A private preferences file in a temporary folder, helpers to read and write it
// raw, and a guard that makes files really read-only for a test process that runs
// as root (it drops the capability to override file permissions while it lives).

#include "session/preferences_store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PreferencesFixture {
public:
    PreferencesFixture() { PreferencesStore::setFilePath(path()); }
    ~PreferencesFixture() { PreferencesStore::setFilePath(QString()); }

    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

    void writeRaw(const QByteArray &bytes) const
    {
        QFile file(path());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    void write(const QJsonObject &values) const { writeRaw(QJsonDocument(values).toJson()); }
    QByteArray readRaw() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject read() const { return QJsonDocument::fromJson(readRaw()).object(); }

private:
    QTemporaryDir m_dir;
};

// While alive: the preferences file and its folder are read-only, for root as
// well (access() asks root's permitted capabilities, so the folder is what makes
// the atomic replace fail).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path) : m_path(path), m_folder(QFileInfo(path).absolutePath())
    {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) == 0) {
            __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
            const __u32 drop = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            reduced[0].effective &= ~drop;
            m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
        }
    }
    ~ReadOnlyFile()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }

private:
    QString m_path;
    QString m_folder;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};
