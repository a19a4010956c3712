#pragma once
// The SQL gateway transport: SQL text posted as the form field `coder` to
// serverUrl + gatewayPrefix + "getdata.php" / "getdatasid.php" (fallback
// address serverUrl + "backend/" + endpoint), headers "Accept:
// application/json" and "Access-Control-Allow-Origin: *", 8 seconds per
// attempt. Attempt sequence of one call (never more than three requests):
//   1. first address; a 200 reply is the answer;
//   2. after a non-200 reply: one retry at the fallback address, whose reply
//      is final whatever its status;
//   3. after a transport error, time-out or malformed address (in 1 or 2):
//      one more attempt at the fallback address, final whatever its status;
//   4. that failing too: the failure value.
// None of these throws, logs or shows anything. UI thread only.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <optional>
#include <QString>

#include <QCoro/QCoroTask>

// One row of a result: column name -> loosely typed JSON value.
using Row = QJsonObject;

namespace datas {

struct Reply {
    int status = 500;
    QByteArray contentType;
    QByteArray body = QByteArrayLiteral("[]");
    bool replied = false;   // false: no attempt got an HTTP reply (the failure value)
};

// Posts the trimmed SQL to "getdata.php"; the reply as received, or status 500
// with body "[]" when every attempt failed.
QCoro::Task<Reply> datas(QString sql);

// datas() read as rows: status 200 and a (charset-decoded) JSON array of
// objects gives those objects in order; anything else gives an empty list.
// Large bodies are parsed on a worker thread.
QCoro::Task<QList<Row>> fetchRows(QString sql);

// fetchRows() that tells a failure from an empty result: nothing when no
// attempt gave a 200 reply with a JSON array of objects.
QCoro::Task<std::optional<QList<Row>>> tryFetchRows(QString sql);

// Posts the trimmed SQL to "getdatasid.php"; the decoded reply body trimmed
// (the new record's id), or "0" when every attempt failed or the body cannot
// be decoded. Every attempt carries the save's Idempotency-Key (a new one
// when none is given), so that the server inserts the row once.
QCoro::Task<QString> datasid(QString sql, QByteArray idempotencyKey = {});

} // namespace datas
