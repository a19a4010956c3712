#pragma once
// The operating system's per-user protected storage (QtKeychain: the Secret
// Service on Linux, the credential store on Windows), used for the remembered
// password. QtKeychain's insecure plain-file fallback is always off: when no
// protected storage is reachable the operation fails.

#include <QString>

#include <QCoro/QCoroTask>

class Keychain {
public:
    enum class Status { Found, Absent, Failed };

    struct Read {
        Status status = Status::Absent;
        QString value; // when Found
        QString error; // when Failed
    };

    // "Varnel Crewmark". While QStandardPaths' test mode is on, each process uses a
    // service of its own ("Varnel Crewmark (test <pid>)"), so that test programs
    // running side by side never see each other's entries.
    static QString serviceName();

    static QCoro::Task<Read> read(QString key);
    // Empty error: written.
    static QCoro::Task<QString> write(QString key, QString value);
    // Empty error: removed, or there was no such entry.
    static QCoro::Task<QString> remove(QString key);
};
