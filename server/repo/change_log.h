#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

// The change records of every company: one per write of its data, added in
// the write's own transaction, and one per sign-in. A record never holds a
// password, a hash or a token: fields whose names say they are one are left
// out of it.
class ChangeLog {
public:
    explicit ChangeLog(QSqlDatabase db);

    // A change by the request's user (ChangeActor), or by `userId` when given.
    void add(qint64 companyId, const QString &action, const QString &recordType, qint64 recordId,
             const QJsonArray &fields = {}, const QString &address = {}, qint64 userId = -1) const;
    // The newest records of the company first, older than the record `before`
    // (all when 0), at most `limit`.
    QJsonArray page(qint64 companyId, qint64 before, int limit) const;

    // The fields of `after` whose value differs from `before`, as
    // [{"field", "old", "new"}]; secrets left out.
    static QJsonArray differences(const QJsonObject &before, const QJsonObject &after);
    // The fields of a new record, as [{"field", "new"}]; secrets left out.
    static QJsonArray created(const QJsonObject &values);
    static bool isSecret(const QString &field);

private:
    QSqlDatabase m_db;
};
