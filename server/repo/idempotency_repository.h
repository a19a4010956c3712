#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One save kept under its Idempotency-Key. While the save runs the key is
// claimed but has no answer yet (done is false).
struct KeptSave {
    QString request;      // what was sent: method, address and a hash of the body
    bool done = false;
    int status = 0;
    QByteArray contentType;
    QByteArray answer;
    qint64 createdAt = 0; // seconds since the epoch (UTC)
};

// The Idempotency-Keys of every company's saves, with their answers.
class IdempotencyRepository {
public:
    explicit IdempotencyRepository(QSqlDatabase db);

    // Claims the key for a save about to run; false when the company has the
    // key already (claimed by another request or kept with its answer).
    bool claim(qint64 companyId, const QString &key, const QString &request, qint64 now) const;
    std::optional<KeptSave> find(qint64 companyId, const QString &key) const;
    // The claimed save has run: keeps its answer.
    void keep(qint64 companyId, const QString &key, int status, const QByteArray &contentType, const QByteArray &answer) const;
    // Gives the key up (the save wrote nothing, or the kept answer expired).
    void release(qint64 companyId, const QString &key) const;
    void removeOlderThan(qint64 cutoff) const;

private:
    QSqlDatabase m_db;
};
