#include "http/request_input.h"

#include "http/form_body.h"
#include "service/api_error.h"

namespace requestInput {

std::optional<std::string_view> authorization(const http::Request &req)
{
    return req.header("Authorization");
}

QString caller(const http::Request &req)
{
    return QString::fromStdString(req.remoteAddress);
}

JsonInput body(const http::Request &req)
{
    if (req.mediaType() != "application/json")
        throw ApiError(415, QStringLiteral("the body must be JSON with Content-Type application/json"));
    return JsonInput::parse(req.body);
}

QString coder(const http::Request &req)
{
    if (req.mediaType() != "application/x-www-form-urlencoded")
        throw ApiError(415, QStringLiteral("the body must be a form with Content-Type application/x-www-form-urlencoded"));
    const auto field = formField(QByteArray::fromStdString(req.body), "coder");
    if (!field)
        throw ApiError(400, QStringLiteral("missing form field \"coder\""));
    return *field;
}

} // namespace requestInput
