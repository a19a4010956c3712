#pragma once

// One HTTP/1.1 exchange written by hand on a TCP socket, for what
// QNetworkAccessManager cannot do: send from a chosen loopback address
// (127.0.0.2, 127.0.0.3, … stand for different callers), send any Host header,
// or hang up right after the request is sent, before any answer byte.
//
//   RawRequest request{"POST", "backend/api.php?action=login", {{"Content-Type", "application/json"}}, body};
//   request.from = QHostAddress("127.0.0.2");
//   const HttpReply reply = rawHttp(server.port(), request);
//
// Needs Qt6::Network. HttpReply and Headers come from server_process.h.

#include "server_process.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace crewmark_test {

struct RawRequest {
    QByteArray method = "GET";
    QString path;          // after the server's base address, e.g. "api/labours?dataid=x"
    Headers headers;       // Host defaults to 127.0.0.1:<port> unless given here
    QByteArray body;
    QHostAddress from = QHostAddress(QHostAddress::LocalHost);
};

namespace raw_detail {

inline QByteArray requestBytes(int port, const RawRequest &request)
{
    QByteArray out = request.method + " /" + request.path.toUtf8() + " HTTP/1.1\r\n";
    bool hasHost = false;
    for (const auto &[name, value] : request.headers) {
        hasHost = hasHost || name.compare("Host", Qt::CaseInsensitive) == 0;
        out += name + ": " + value + "\r\n";
    }
    if (!hasHost)
        out += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + request.body;
}

// A connected socket from request.from, or nothing.
inline std::unique_ptr<QTcpSocket> connectFrom(int port, const RawRequest &request, QString &error)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(request.from)) {
        error = QStringLiteral("cannot bind %1: %2").arg(request.from.toString(), socket->errorString());
        return nullptr;
    }
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
    if (!socket->waitForConnected(30000)) {
        error = socket->errorString();
        return nullptr;
    }
    return socket;
}

} // namespace raw_detail

// Sends the request and reads the whole answer (the server closes after it).
inline HttpReply rawHttp(int port, const RawRequest &request, int timeoutMs = 60000)
{
    HttpReply reply;
    auto socket = raw_detail::connectFrom(port, request, reply.transportError);
    if (!socket)
        return reply;
    socket->write(raw_detail::requestBytes(port, request));
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && socket->state() == QAbstractSocket::ConnectedState) {
        socket->waitForReadyRead(200);
        received += socket->readAll();
    }
    received += socket->readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.") || headEnd < 0) {
        reply.transportError = QStringLiteral("no complete answer");
        return reply;
    }
    const QList<QByteArray> lines = received.left(headEnd).split('\n');
    reply.status = lines.first().split(' ').value(1).toInt();
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Type", Qt::CaseInsensitive) == 0)
            reply.contentType = line.mid(colon + 1).trimmed();
    }
    reply.body = received.mid(headEnd + 4);
    return reply;
}

// Sends the request and closes the connection at once, reading nothing: the
// way a connection dropped after the request left looks to the server.
inline bool sendAndHangUp(int port, const RawRequest &request)
{
    QString error;
    auto socket = raw_detail::connectFrom(port, request, error);
    if (!socket)
        return false;
    socket->write(raw_detail::requestBytes(port, request));
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(30000))
            return false;
    // A plain close (FIN): the request stays readable for the server, which
    // finds nobody to answer when it writes.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(30000);
    return true;
}

} // namespace crewmark_test

using crewmark_test::RawRequest;
using crewmark_test::rawHttp;
using crewmark_test::sendAndHangUp;
