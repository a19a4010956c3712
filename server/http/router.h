#pragma once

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

    // Runs the handler of the request's method and path; an address without
    // one answers 404 with the error shape.
    void dispatch(const Request &request, Response &response) const;
    bool has(const std::string &method, const std::string &path) const;

private:
    std::unordered_map<std::string, Handler> m_routes; // key: "METHOD path"
};

} // namespace http
