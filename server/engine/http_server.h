#pragma once

#include "engine/engine_limits.h"
#include "http/trusted_proxies.h"

#include <memory>
#include <string>

namespace http {
class Router;
}

namespace engine {

// The HTTP/1.1 server: one I/O thread holds every connection (however many sit
// idle), and the routes run on a pool of worker threads, each with its own
// database connection. See HttpConnection for one connection's life.
class HttpServer {
public:
    // The router (and whatever its handlers use) must outlive the server.
    HttpServer(const http::Router &router, int workerThreads, EngineLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds and listens on host:port (port 0: a free one) and gives the port;
    // throws std::runtime_error with the reason when it cannot (the port is
    // taken, the host unknown). The port is never shared with another server.
    int listen(const std::string &host, int port);
    // Serves HTTPS only from now on, with the certificate chain and private key
    // in these PEM files (TLS 1.2 or later). Throws std::runtime_error with the
    // reason when a file cannot be read or the key does not match the
    // certificate. Call before start().
    void useTls(const std::string &certificateChainFile, const std::string &privateKeyFile);
    // The proxies that may name a request's caller in X-Forwarded-For (see
    // http::TrustedProxies); their connections count towards the connection
    // cap only, not towards any one address's. Call before start().
    void trustProxies(const http::TrustedProxies &proxies);
    // Serves from now on, on threads of its own.
    void start();
    // Stops accepting, lets the running routes finish, drops every connection.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace engine
