#pragma once

#include "http/request.h"
#include "service/json_input.h"

#include <QString>

#include <optional>
#include <string_view>

// What the routes read from a request beside its address: the caller, the
// session token, and the body in the form the route takes.
namespace requestInput {

// The Authorization header (the session token), when there is one.
std::optional<std::string_view> authorization(const http::Request &req);
// The address the request came from.
QString caller(const http::Request &req);
// A JSON body; only a request that says it is JSON is read as JSON (a web
// page can send a "simple" text/plain body across origins, never this type
// without the browser asking the server first). 415 otherwise.
JsonInput body(const http::Request &req);
// The gateway's form field "coder", from a form body (415 for another body,
// 400 without the field).
QString coder(const http::Request &req);

} // namespace requestInput
