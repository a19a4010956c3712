#pragma once
// A small HTTP/1.1 server for client tests, on a free loopback port. Each path
// is scripted with a list of responses used in order (the last one repeats);
// a response can answer any status, content type and body, stall (never
// answer, keep the connection open), or drop the connection before or in the
// middle of its reply. Every complete request received is recorded. Runs on
// the thread that creates it: drive the client with QCoro::waitFor or
// QTest::qWaitFor so its event loop serves the server.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class ScriptableHttpServer : public QObject {
public:
    struct Response {
        enum class Action {
            Reply,            // answer status, content type and body
            Stall,            // read the request, never answer
            DropBeforeReply,  // read the request, close without a byte
            DropMidReply,     // send the status line and half the body, then close
        };
        Action action = Action::Reply;
        int status = 200;
        QByteArray contentType = "application/json";   // empty: no Content-Type header
        QByteArray body;

        static Response json(QByteArray body, int status = 200) { return {Action::Reply, status, "application/json", std::move(body)}; }
        static Response text(int status, QByteArray contentType, QByteArray body) { return {Action::Reply, status, std::move(contentType), std::move(body)}; }
        static Response stall() { return {Action::Stall, 0, {}, {}}; }
        static Response dropBeforeReply() { return {Action::DropBeforeReply, 0, {}, {}}; }
        static Response dropMidReply() { return {Action::DropMidReply, 200, "application/json", "[{\"id\": 1}, {\"id\": 2}]"}; }
    };

    struct Request {
        QByteArray method;
        QByteArray target;   // path and query as sent, e.g. "/api/labours?dataid=cmdemo_"
        QByteArray path;     // without the query, e.g. "/api/labours"
        QByteArray query;    // after "?", without it
        QList<QPair<QByteArray, QByteArray>> headers;   // in the order received
        QByteArray body;

        QByteArray header(const QByteArray &name) const;   // case-insensitive; empty when absent
        // A field of an application/x-www-form-urlencoded body, decoded as UTF-8.
        QString formField(const QByteArray &name) const;
    };

    explicit ScriptableHttpServer(QObject *parent = nullptr);
    ~ScriptableHttpServer() override;

    // Listens on 127.0.0.1 at a free port; false when that fails.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    // Scripts `path` (e.g. "/backend/getdata.php"); replaces an earlier script.
    // Unscripted paths answer 404 with a JSON error.
    void on(const QByteArray &path, QList<Response> responses);
    void on(const QByteArray &path, Response response) { on(path, QList<Response>{std::move(response)}); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const;
    void clear();   // forgets the scripts and the recorded requests

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QByteArray, QList<Response>> m_scripts;
    QHash<QByteArray, int> m_used;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
};

Q_DECLARE_METATYPE(ScriptableHttpServer::Response)
