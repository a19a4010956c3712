#pragma once
// Turning a reply body into a list of rows or records, all or nothing: the
// body must decode (by its charset) and parse as a JSON array whose every
// element is an object; one element of another kind drops the whole list.
// Pure functions, safe on any thread; the async forms run them on the thread
// pool so that a large reply never blocks the UI thread.

#include <optional>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <QFuture>

namespace net {

std::optional<QList<QJsonObject>> rowsFromJsonBody(const QByteArray &body, const QByteArray &contentType);

template<typename Record>
QList<Record> recordsFromRows(const QList<QJsonObject> &rows)
{
    QList<Record> out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows)
        out.append(Record::fromJson(row));
    return out;
}

// The records straight from the bytes (no rows in between), by the same
// reading rules as Record::fromJson. Defined for Client, Labour, Deployment,
// Invoice and Timesheet.
template<typename Record>
std::optional<QList<Record>> recordsFromJsonBody(const QByteArray &body, const QByteArray &contentType);

// The same on the thread pool: await the future (co_await of a QFuture).
// Plain functions rather than coroutines, so that the bodies are captured by
// value exactly once.
QFuture<std::optional<QList<QJsonObject>>> rowsFromJsonBodyAsync(const QByteArray &body,
                                                                 const QByteArray &contentType);

template<typename Record>
QFuture<std::optional<QList<Record>>> recordsFromJsonBodyAsync(const QByteArray &body,
                                                               const QByteArray &contentType)
{
    return QtConcurrent::run([body, contentType] { return recordsFromJsonBody<Record>(body, contentType); });
}

// Takes the rows over: pass them with std::move so that the last reference,
// and with it the freeing of every row, goes with the job to the thread pool.
template<typename Record>
QFuture<QList<Record>> recordsFromRowsAsync(QList<QJsonObject> rows)
{
    return QtConcurrent::run([rows = std::move(rows)] { return recordsFromRows<Record>(rows); });
}

} // namespace net
