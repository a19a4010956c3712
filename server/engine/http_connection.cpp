#include "engine/http_connection.h"

#include "engine/worker_pool.h"
#include "http/gzip_negotiation.h"
#include "http/http_reply.h"
#include "http/log.h"
#include "http/router.h"
#include "service/gzip_coding.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <cstdio>
#include <ctime>
#include <exception>

namespace engine {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

std::string text(beast::string_view view)
{
    return std::string(view.data(), view.size());
}

beast::string_view view(const QByteArray &bytes)
{
    return beast::string_view(bytes.constData(), size_t(bytes.size()));
}

// The Date header's value, made again once a second per thread.
const std::string &httpDate()
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    thread_local std::time_t second = 0;
    thread_local std::string value;
    const std::time_t now = std::time(nullptr);
    if (now != second || value.empty()) {
        std::tm t{};
        gmtime_r(&now, &t);
        char line[40];
        std::snprintf(line, sizeof line, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[t.tm_wday], t.tm_mday,
                      months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
        value = line;
        second = now;
    }
    return value;
}

bool isParseError(const beast::error_code &ec)
{
    static const auto &category = bhttp::make_error_code(bhttp::error::bad_method).category();
    return ec.category() == category && ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// What is wrong with the framing of a request whose header Beast accepted:
// the status and message to refuse it with, or nothing.
std::optional<std::pair<int, QString>> framingProblem(const bhttp::request_parser<bhttp::string_body> &parser)
{
    const auto &message = parser.get();
    if (message.version() != 10 && message.version() != 11)
        return std::pair{505, QStringLiteral("only HTTP/1.0 and HTTP/1.1 are served")};
    if (message.version() == 11 && message.count(bhttp::field::host) != 1)
        return std::pair{400, QStringLiteral("an HTTP/1.1 request needs exactly one Host header")};
    if (message.count(bhttp::field::transfer_encoding) > 0) {
        // Beast has refused Transfer-Encoding beside Content-Length; what is
        // left to check is that "chunked" is the only coding.
        std::string codings;
        const auto [first, last] = message.equal_range(bhttp::field::transfer_encoding);
        for (auto field = first; field != last; ++field)
            codings += (codings.empty() ? "" : ",") + text(field->value());
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (!codings.empty() && blank(codings.back()))
            codings.pop_back();
        while (!codings.empty() && blank(codings.front()))
            codings.erase(codings.begin());
        if (!beast::iequals(codings, "chunked"))
            return std::pair{501, QStringLiteral("transfer encoding not supported; only chunked is")};
    }
    return std::nullopt;
}

template <class Stream>
Stream openStream(tcp::socket socket, EngineContext &context)
{
    if constexpr (std::is_same_v<Stream, TlsStream>)
        return Stream(std::move(socket), *context.tls);
    else
        return Stream(std::move(socket));
}

} // namespace

template <class Stream>
HttpConnection<Stream>::HttpConnection(tcp::socket socket, EngineContext &context)
    : m_stream(openStream<Stream>(std::move(socket), context))
    , m_context(context)
    , m_buffer(context.limits.headerBytes + context.limits.readBufferSlack)
{
    beast::error_code ec;
    const auto peer = transport().socket().remote_endpoint(ec);
    if (!ec)
        m_remoteAddress = http::TrustedProxies::canonical(peer.address().to_string());
    // Each reply leaves at once instead of waiting for the client's delayed ACK.
    transport().socket().set_option(tcp::no_delay(true), ec);
}

template <class Stream>
HttpConnection<Stream>::~HttpConnection()
{
    if (m_counted)
        m_context.connectionSlots.release(m_remoteAddress, m_fromProxy);
}

template <class Stream>
void HttpConnection<Stream>::start()
{
    m_fromProxy = !m_context.trusted.empty() && m_context.trusted.contains(m_remoteAddress);
    switch (m_context.connectionSlots.take(m_remoteAddress, m_fromProxy)) {
    case ConnectionSlots::Outcome::Taken:
        m_counted = true;
        handshakeThen([](HttpConnection &connection) { connection.awaitRequest(); });
        return;
    case ConnectionSlots::Outcome::ServerFull:
        return refuseBusy(QStringLiteral("the server is busy: too many open connections, try again shortly"));
    case ConnectionSlots::Outcome::AddressFull:
        return refuseBusy(QStringLiteral("too many open connections from this address; close some and try again shortly"));
    }
}

template <class Stream>
void HttpConnection<Stream>::refuseBusy(const QString &message)
{
    handshakeThen([message](HttpConnection &connection) { connection.refuse(503, message); });
}

template <class Stream>
template <class Next>
void HttpConnection<Stream>::handshakeThen(Next next)
{
    if constexpr (overTls) {
        // A client that never finishes the handshake is dropped like one that
        // never finishes its header; one that fails it (a plain-HTTP request,
        // a certificate it does not trust) gets nothing and is closed.
        transport().expires_after(m_context.limits.headerTimeout);
        m_stream.async_handshake(boost::asio::ssl::stream_base::server,
                                 [self = this->shared_from_this(), next = std::move(next)](beast::error_code ec) mutable {
                                     if (ec) {
                                         logLine(QStringLiteral("TLS handshake with %1 failed: %2")
                                                     .arg(QString::fromStdString(self->m_remoteAddress),
                                                          QString::fromStdString(ec.message())));
                                         return;
                                     }
                                     next(*self);
                                 });
    } else {
        next(*this);
    }
}

template <class Stream>
void HttpConnection<Stream>::awaitRequest()
{
    if (m_buffer.size() > 0) { // the next pipelined request is already here
        readHeader();
        return;
    }
    transport().expires_after(m_context.limits.idleTimeout);
    m_stream.async_read_some(m_buffer.prepare(4096), [self = this->shared_from_this()](beast::error_code ec, std::size_t read) {
        if (ec)
            return; // idle too long, or the client went: the socket closes with this object
        self->m_buffer.commit(read);
        self->readHeader();
    });
}

template <class Stream>
void HttpConnection<Stream>::readHeader()
{
    m_parser.emplace();
    m_body = m_context.bodies.share();
    m_parser->header_limit(std::uint32_t(m_context.limits.headerBytes));
    m_parser->body_limit(std::uint64_t(m_context.limits.bodyBytes));
    m_method.clear();
    m_path.clear();
    transport().expires_after(m_context.limits.headerTimeout);
    bhttp::async_read_header(m_stream, m_buffer, *m_parser, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
        self->onHeader(ec);
    });
}

template <class Stream>
void HttpConnection<Stream>::onHeader(beast::error_code ec)
{
    if (ec == bhttp::error::body_limit) // a Content-Length over the limit
        return refuse(413, QStringLiteral("request body too large"));
    if (ec == bhttp::error::header_limit) {
        // The parser keeps the request line once it is whole: without one,
        // the line itself is what ran over.
        if (m_parser->get().target().empty())
            return refuse(414, QStringLiteral("request address too long"));
        return refuse(431, QStringLiteral("request header fields too large"));
    }
    if (isParseError(ec))
        return refuse(400, QStringLiteral("malformed request"));
    if (ec)
        return; // time-out, or the client went

    const auto &message = m_parser->get();
    m_method = text(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    m_path = http::decodePath(target.substr(0, target.find('?')));
    if (const auto problem = framingProblem(*m_parser))
        return refuse(problem->first, problem->second);
    if (m_parser->is_done())
        return dispatch();
    // A body of a declared length takes its whole share before any of it is
    // read (the parser makes room for all of it at once), unless it is all
    // here already; a chunked body takes its share as it grows.
    if (const auto length = m_parser->content_length(); length && *length > m_buffer.size() && !holdBody(std::size_t(*length)))
        return refuse(503, QStringLiteral("the server is busy receiving other requests; send this one again shortly"));
    if (message.version() == 11 && beast::iequals(message[bhttp::field::expect], "100-continue")) {
        static const char interim[] = "HTTP/1.1 100 Continue\r\n\r\n";
        transport().expires_after(m_context.limits.writeTimeout);
        net::async_write(m_stream, net::buffer(interim, sizeof interim - 1),
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (!ec)
                                 self->readBody();
                         });
        return;
    }
    readBody();
}

template <class Stream>
bool HttpConnection<Stream>::holdBody(std::size_t bytes)
{
    return m_body.growTo(bytes);
}

template <class Stream>
void HttpConnection<Stream>::readBody()
{
    transport().expires_after(m_context.limits.bodyTimeout);
    feedBody();
}

template <class Stream>
void HttpConnection<Stream>::feedBody()
{
    // What has arrived goes to the parser, which keeps the body and leaves
    // in the buffer only what it cannot take yet: the rest of a chunk-size
    // line or of the trailer. So the buffer never holds more than one such
    // line, and the body never more than its share.
    while (!m_parser->is_done() && m_buffer.size() > 0) {
        beast::error_code ec;
        const std::size_t used = m_parser->put(m_buffer.data(), ec);
        m_buffer.consume(used);
        if (ec == bhttp::error::need_more) {
            if (m_buffer.size() > m_context.limits.chunkLineBytes)
                return refuse(400, QStringLiteral("chunk-size line, chunk extension or trailer too long"));
            break;
        }
        if (ec)
            return onBodyError(ec);
        if (m_parser->chunked() && !holdBody(m_parser->get().body().capacity()))
            return refuse(503, QStringLiteral("the server is busy receiving other requests; send this one again shortly"));
    }
    if (m_parser->is_done())
        return dispatch();
    const std::size_t room = std::min<std::size_t>(m_buffer.max_size() - m_buffer.size(), 65536);
    m_stream.async_read_some(m_buffer.prepare(room), [self = this->shared_from_this()](beast::error_code ec, std::size_t read) {
        if (ec)
            return; // the body time-out, or the client went before the body's end
        self->m_buffer.commit(read);
        self->feedBody();
    });
}

template <class Stream>
void HttpConnection<Stream>::onBodyError(beast::error_code ec)
{
    if (ec == bhttp::error::body_limit) // a chunked body growing over the limit
        return refuse(413, QStringLiteral("request body too large"));
    if (isParseError(ec))
        return refuse(400, QStringLiteral("malformed request"));
}

template <class Stream>
void HttpConnection<Stream>::dispatch()
{
    transport().expires_never();
    auto message = m_parser->release();
    m_parser.reset();

    http::Request request;
    request.method = m_method;
    request.target = text(message.target());
    const size_t question = request.target.find('?');
    request.path = m_path;
    if (question != std::string::npos)
        request.query = request.target.substr(question + 1);
    request.headers.reserve(size_t(std::distance(message.begin(), message.end())));
    for (const auto &field : message)
        request.headers.emplace_back(text(field.name_string()), text(field.value()));
    request.body = std::move(message.body());
    if (m_fromProxy) {
        std::vector<std::string_view> forwardedFor;
        const auto [first, last] = message.equal_range("X-Forwarded-For");
        for (auto field = first; field != last; ++field)
            forwardedFor.emplace_back(field->value().data(), field->value().size());
        request.remoteAddress = m_context.trusted.caller(m_remoteAddress, forwardedFor);
    } else {
        request.remoteAddress = m_remoteAddress;
    }

    // HEAD is answered as GET without the body.
    const bool head = request.method == "HEAD";
    if (head)
        request.method = "GET";
    const unsigned version = message.version();
    const bool keepAlive = message.keep_alive();
    const bool gzipAccepted = http::gzip::accepted(std::string_view(message[bhttp::field::accept_encoding].data(),
                                                              message[bhttp::field::accept_encoding].size()));

    // The body's share of the budget is given back once the route has run.
    auto body = std::make_shared<BodyBudget::Share>(std::move(m_body));
    m_context.workers.post([self = this->shared_from_this(), request = std::move(request), body, version, keepAlive, head,
                            gzipAccepted]() mutable {
        http::Response response;
        try {
            self->m_context.router.dispatch(request, response);
        } catch (const std::exception &) {
            response = {};
            reply::error(response, 500, QStringLiteral("internal server error"));
        }
        request.body = {};
        body->release();
        // Method, path and status only: no query string, header or body.
        logLine(requestForLog(head ? std::string("HEAD") : request.method, request.path) + QLatin1Char(' ')
                + QString::number(response.status));
        auto reply = prepare(response, self->m_context.limits, version, keepAlive, head, gzipAccepted);
        net::post(self->m_stream.get_executor(), [self, reply = std::move(reply)]() mutable { self->write(std::move(reply)); });
    });
}

template <class Stream>
void HttpConnection<Stream>::refuse(int status, const QString &message)
{
    m_parser.reset();
    m_body.release();
    http::Response response;
    reply::error(response, status, message);
    response.close = true;
    logLine(requestForLog(m_method, m_path) + QLatin1Char(' ') + QString::number(status));
    write(prepare(response, m_context.limits, 11, false, false, false));
}

template <class Stream>
std::unique_ptr<typename HttpConnection<Stream>::Outgoing> HttpConnection<Stream>::prepare(const http::Response &response, const EngineLimits &limits,
                                                                  unsigned version, bool keepAlive, bool head, bool gzipAccepted)
{
    auto out = std::make_unique<Outgoing>();
    auto &message = out->message;
    message.version(version);
    message.result(unsigned(response.status));
    if (!response.contentType.isEmpty())
        message.set(bhttp::field::content_type, view(response.contentType));
    for (const auto &[name, value] : response.headers)
        message.insert(view(name), view(value));

    QByteArray body = response.body;
    const bool compressible = size_t(body.size()) >= limits.gzipFrom || !response.gzipBody.isEmpty();
    if (compressible) {
        message.set(bhttp::field::vary, "Accept-Encoding");
        if (gzipAccepted) {
            std::optional<QByteArray> packed;
            if (!response.gzipBody.isEmpty())
                packed = response.gzipBody;
            else if (auto made = ::gzip::compress(body); made && made->size() < body.size())
                packed = std::move(made);
            if (packed) {
                body = *packed;
                message.set(bhttp::field::content_encoding, "gzip");
            }
        }
    }
    message.set(bhttp::field::date, httpDate());
    out->keepAlive = keepAlive && !response.close;
    message.keep_alive(out->keepAlive);
    out->bytes = body;
    message.content_length(std::uint64_t(body.size()));
    if (!head)
        message.body() = bhttp::span_body<const char>::value_type(out->bytes.constData(), size_t(out->bytes.size()));
    return out;
}

template <class Stream>
void HttpConnection<Stream>::write(std::unique_ptr<Outgoing> reply)
{
    m_outgoing = std::move(reply);
    transport().expires_after(m_context.limits.writeTimeout);
    bhttp::async_write(m_stream, m_outgoing->message, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
        const bool keepAlive = self->m_outgoing->keepAlive;
        self->m_outgoing.reset();
        if (ec && ec != bhttp::error::end_of_stream)
            return;
        if (keepAlive)
            self->awaitRequest();
        else
            self->closeGracefully();
    });
}

template <class Stream>
void HttpConnection<Stream>::closeGracefully()
{
    // Closing with unread bytes in the socket would reset the connection and
    // could lose the reply just sent (a 413 while the client is still
    // uploading): say we are done, then read and drop what still comes for a
    // short while.
    transport().expires_after(m_context.limits.lingerTimeout);
    if constexpr (overTls) {
        // The TLS close (close_notify) comes first; whatever the client still
        // sends after it is drained as bytes.
        m_stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {
            beast::error_code ec;
            self->transport().socket().shutdown(tcp::socket::shutdown_send, ec);
            if (!ec)
                self->drainThenClose();
        });
        return;
    }
    beast::error_code ec;
    transport().socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec)
        return;
    drainThenClose();
}

template <class Stream>
void HttpConnection<Stream>::drainThenClose()
{
    transport().async_read_some(net::buffer(m_drain), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
        if (!ec)
            self->drainThenClose();
    });
}

template class HttpConnection<PlainStream>;
template class HttpConnection<TlsStream>;

} // namespace engine
