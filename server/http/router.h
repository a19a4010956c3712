#pragma once

#include "http/allowed_hosts.h"
#include "http/request.h"
#include "http/response.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace http {

// The table of addresses: exact paths per method. Declared once (Routes), then
// read by the engine's worker threads without locking.
class Router {
public:
    using Handler = std::function<void(const Request &, Response &)>;

    void get(const std::string &path, Handler handler);
    void post(const std::string &path, Handler handler);

    // The names the server answers to (every name unless set).
    void setAllowedHosts(AllowedHosts hosts);

    // Runs the handler of the request's method and path; an address without
    // one answers 404 with the error shape. Before anything else, a request
    // that a web page may have made is refused with 403: one carrying an
    // Origin header (the desktop client sends none; a browser sends one with
    // every request across sites) or one naming a host the server does not
    // answer to.
    void dispatch(const Request &request, Response &response) const;
    bool has(const std::string &method, const std::string &path) const;

private:
    std::unordered_map<std::string, Handler> m_routes; // key: "METHOD path"
    AllowedHosts m_hosts;
};

} // namespace http
