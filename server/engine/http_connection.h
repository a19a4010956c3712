#pragma once

// Engine-internal: included by the engine's own sources only, so that Beast and
// Asio stay out of every other translation unit.

#include "engine/body_budget.h"
#include "engine/connection_slots.h"
#include "engine/engine_limits.h"
#include "http/request.h"
#include "http/trusted_proxies.h"
#include "http/response.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace http {
class Router;
}

namespace engine {

class WorkerPool;

// What every connection of one server shares.
struct EngineContext {
    EngineContext(const http::Router &router, WorkerPool &workers, EngineLimits limits)
        : router(router)
        , workers(workers)
        , limits(limits)
        , connectionSlots(limits.maxConnections, limits.maxConnectionsPerAddress)
        , bodies(limits.bodyMemory)
    {
    }

    const http::Router &router;
    WorkerPool &workers;
    const EngineLimits limits;
    ConnectionSlots connectionSlots;
    BodyBudget bodies;
    // Set before the server starts, read-only afterwards.
    http::TrustedProxies trusted;
    // Set when the server speaks TLS only (see HttpServer::useTls).
    boost::asio::ssl::context *tls = nullptr;
};

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// One client connection: reads a request (header under the header time-out,
// body under the body time-out and the size limits), hands it to a worker
// thread, writes the reply, and reads the next one. One request at a time, so
// pipelined requests are answered in the order sent. Every step but the route
// itself runs on the I/O thread. Over TlsStream the TLS handshake comes first,
// under the header time-out.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    HttpConnection(boost::asio::ip::tcp::socket socket, EngineContext &context);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // Takes a connection slot for the caller's address and serves requests
    // until the client goes, a time-out passes or a request is refused; with
    // no slot to take, answers 503 to whatever the client sends and closes.
    void start();

private:
    static constexpr bool overTls = std::is_same_v<Stream, TlsStream>;

    // Runs next() once the TLS handshake is done (at once over a plain stream).
    template <class Next>
    void handshakeThen(Next next);
    boost::beast::tcp_stream &transport() { return boost::beast::get_lowest_layer(m_stream); }

    // A reply ready for the wire, made on a worker thread or by the engine.
    struct Outgoing {
        QByteArray bytes; // the body the message points into
        boost::beast::http::response<boost::beast::http::span_body<const char>> message;
        bool keepAlive = false;
    };

    void awaitRequest();
    void readHeader();
    void onHeader(boost::beast::error_code ec);
    // The body, fed to the parser as it arrives, within the body budget and
    // the read buffer's bounds.
    void readBody();
    void feedBody();
    void onBodyError(boost::beast::error_code ec);
    // Takes the body's share of the budget for a body of this length (a
    // declared length, or what a chunked body holds now); false when the
    // budget has no room.
    bool holdBody(std::size_t bytes);
    void refuseBusy(const QString &message);
    void dispatch();
    // Answers with the error shape and closes afterwards.
    void refuse(int status, const QString &message);
    void write(std::unique_ptr<Outgoing> reply);
    void closeGracefully();
    void drainThenClose();

    // Makes the wire form of a reply; runs on a worker thread for routes.
    static std::unique_ptr<Outgoing> prepare(const http::Response &response, const EngineLimits &limits, unsigned version,
                                             bool keepAlive, bool head, bool gzipAccepted);

    Stream m_stream;
    EngineContext &m_context;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::unique_ptr<Outgoing> m_outgoing;
    BodyBudget::Share m_body; // the share of the body being read, until its route has run
    std::string m_remoteAddress;
    bool m_fromProxy = false; // the peer is a trusted proxy
    std::string m_method; // of the request being served, for the log line
    std::string m_path;
    bool m_counted = false;
    char m_drain[4096];
};

} // namespace engine
