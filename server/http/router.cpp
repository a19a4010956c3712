#include "http/router.h"

#include "http/http_reply.h"

#include <QString>

namespace http {

namespace {
std::string key(const std::string &method, const std::string &path)
{
    return method + ' ' + path;
}
} // namespace

void Router::get(const std::string &path, Handler handler)
{
    m_routes[key("GET", path)] = std::move(handler);
}

void Router::post(const std::string &path, Handler handler)
{
    m_routes[key("POST", path)] = std::move(handler);
}

bool Router::has(const std::string &method, const std::string &path) const
{
    return m_routes.count(key(method, path)) > 0;
}

void Router::setAllowedHosts(AllowedHosts hosts)
{
    m_hosts = std::move(hosts);
}

void Router::dispatch(const Request &request, Response &response) const
{
    if (request.hasHeader("Origin")) {
        reply::error(response, 403, QStringLiteral("requests from web pages are not accepted"));
        return;
    }
    if (!m_hosts.allows(request.header("Host"))) {
        reply::error(response, 403, QStringLiteral("this server does not answer to the host name of the request"));
        return;
    }
    const auto route = m_routes.find(key(request.method, request.path));
    if (route == m_routes.end()) {
        reply::error(response, 404, QStringLiteral("unknown endpoint %1 %2")
                                        .arg(QString::fromStdString(request.method), QString::fromStdString(request.path)));
        return;
    }
    if (const auto field = request.fieldWithNul()) {
        reply::error(response, 400, QStringLiteral("%1 must not contain the character U+0000").arg(*field));
        return;
    }
    route->second(request, response);
}

} // namespace http
