#include "engine/http_server.h"

#include "engine/http_connection.h"
#include "engine/worker_pool.h"
#include "http/log.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <QString>

#include <optional>
#include <stdexcept>
#include <thread>

namespace engine {

namespace net = boost::asio;
using tcp = net::ip::tcp;

struct HttpServer::Impl {
    Impl(const http::Router &router, int workerThreads, EngineLimits limits)
        : workers(workerThreads)
        , context{router, workers, limits}
    {
    }

    void accept()
    {
        acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor.is_open())
                return;
            if (ec) {
                // Out of descriptors (or memory) for now: try again shortly
                // instead of spinning; the connections that end free some.
                if (!warnedOfAcceptFailure) {
                    logLine(QStringLiteral("cannot accept a connection: %1").arg(QString::fromStdString(ec.message())));
                    warnedOfAcceptFailure = true;
                }
                retry.expires_after(std::chrono::milliseconds(100));
                retry.async_wait([this](boost::system::error_code waited) {
                    if (!waited)
                        accept();
                });
                return;
            }
            warnedOfAcceptFailure = false;
            if (context.tls)
                std::make_shared<HttpConnection<TlsStream>>(std::move(socket), context)->start();
            else
                std::make_shared<HttpConnection<PlainStream>>(std::move(socket), context)->start();
            accept();
        });
    }

    // Destroyed in reverse order: the I/O context (and with it every
    // connection still waiting in it) goes before the context they count in.
    WorkerPool workers;
    std::optional<net::ssl::context> tls;
    EngineContext context;
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    net::steady_timer retry{io};
    std::thread ioThread;
    bool warnedOfAcceptFailure = false;
    bool stopped = false;
};

HttpServer::HttpServer(const http::Router &router, int workerThreads, EngineLimits limits)
    : m(std::make_unique<Impl>(router, workerThreads, limits))
{
}

HttpServer::~HttpServer()
{
    stop();
}

int HttpServer::listen(const std::string &host, int port)
{
    boost::system::error_code ec;
    tcp::endpoint endpoint;
    const auto address = net::ip::make_address(host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(m->io);
        const auto found = resolver.resolve(host, std::to_string(port), ec);
        if (ec || found.empty())
            throw std::runtime_error(ec ? ec.message() : std::string("no address for this host"));
        endpoint = found.begin()->endpoint();
    }
    m->acceptor.open(endpoint.protocol(), ec);
    if (!ec) // lets a restarted server take its port while old connections linger; never a port that is listened on
        m->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        m->acceptor.bind(endpoint, ec);
    if (!ec)
        m->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        boost::system::error_code ignored;
        m->acceptor.close(ignored);
        throw std::runtime_error(ec.message());
    }
    return m->acceptor.local_endpoint().port();
}

namespace {

// OpenSSL's reason for the last failure, e.g. "key values mismatch".
std::string openSslReason(const boost::system::error_code &ec)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        const char *reason = ERR_reason_error_string(code);
        return reason ? std::string(reason) : std::string(text);
    }
    return ec ? ec.message() : std::string("unknown TLS error");
}

} // namespace

void HttpServer::useTls(const std::string &certificateChainFile, const std::string &privateKeyFile)
{
    net::ssl::context tls(net::ssl::context::tls_server);
    // TLS 1.2 at least; SSL 2/3 and TLS 1.0/1.1 are refused.
    tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 | net::ssl::context::no_sslv3
                    | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    // On TLS 1.2 only suites with forward secrecy (ECDHE) and authenticated
    // encryption (GCM, ChaCha20-Poly1305); TLS 1.3's own suites all are.
    if (SSL_CTX_set_cipher_list(tls.native_handle(), "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL") != 1)
        throw std::runtime_error("cannot set the TLS 1.2 cipher suites: " + openSslReason({}));
    SSL_CTX_set_options(tls.native_handle(), SSL_OP_CIPHER_SERVER_PREFERENCE);
    ERR_clear_error();
    // The key first: a certificate that does not match it then drops it, and
    // the check below names the mismatch.
    boost::system::error_code ec;
    tls.use_private_key_file(privateKeyFile, net::ssl::context::pem, ec);
    if (ec)
        throw std::runtime_error("cannot use the private key in " + privateKeyFile + ": " + openSslReason(ec));
    tls.use_certificate_chain_file(certificateChainFile, ec);
    if (ec)
        throw std::runtime_error("cannot use the certificate in " + certificateChainFile + ": " + openSslReason(ec));
    if (SSL_CTX_check_private_key(tls.native_handle()) != 1)
        throw std::runtime_error("the private key in " + privateKeyFile + " does not match the certificate in "
                                 + certificateChainFile);
    m->tls.emplace(std::move(tls));
    m->context.tls = &*m->tls;
}

void HttpServer::trustProxies(const http::TrustedProxies &proxies)
{
    m->context.trusted = proxies;
}

void HttpServer::start()
{
    m->accept();
    m->ioThread = std::thread([this] {
        for (;;) {
            try {
                m->io.run();
                return;
            } catch (const std::exception &e) {
                // One connection's failure (out of memory, say) must not end
                // the server: it is logged and serving goes on.
                logLine(QStringLiteral("HTTP engine: %1").arg(QString::fromLocal8Bit(e.what())));
            }
        }
    });
}

void HttpServer::stop()
{
    if (m->stopped)
        return;
    m->stopped = true;
    net::post(m->io, [this] {
        boost::system::error_code ignored;
        m->acceptor.close(ignored);
        m->retry.cancel();
    });
    m->workers.stop();
    m->io.stop();
    if (m->ioThread.joinable())
        m->ioThread.join();
}

} // namespace engine
