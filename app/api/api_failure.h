#pragma once
// What went wrong with one call to the back end, in a form a screen can show.
// Every client call answers with its value (or the value its behaviour
// prescribes for a failure: an empty list, the fallback figures) together with
// one of these; kind None means the call did what it was asked.
//
//   const ApiResult<QList<Client>> r = co_await ApiService::getClients();
//   m_model->reset(r.value);
//   if (!r.ok())
//       reportFailure(r.failure);   // "The server cannot be reached (Connection refused)."

#include <QString>

namespace net {
struct HttpReply;
}

struct ApiFailure {
    enum class Kind {
        None,        // no failure
        NoAnswer,    // no HTTP reply: refused, unreachable, malformed address
        TimedOut,    // no reply within the call's time limit
        HttpStatus,  // a reply other than 200
        BadReply,    // a 200 reply whose body could not be read
    };

    Kind kind = Kind::None;
    int status = 0;   // HttpStatus: the status code
    QString detail;   // the server's {"error": …} text, or the transport / decoding error
    QString server;   // NoAnswer: the server address the call went to (named in describe())

    bool failed() const { return kind != Kind::None; }
    // The reason in words, one sentence, e.g. "The server answered 401: Unknown company.",
    // "The server cannot be reached at http://10.0.0.5:8080/ (Connection refused).".
    QString describe() const;

    // The failure a reply stands for: none for a 200 reply; otherwise its
    // status with the server's {"error": …} (or {"message": …}) text, or why
    // no reply arrived.
    static ApiFailure fromReply(const net::HttpReply &reply);
    static ApiFailure badReply(const QString &detail);

    // The same failure: kind, status and detail (the address is only for the message).
    bool operator==(const ApiFailure &o) const { return kind == o.kind && status == o.status && detail == o.detail; }
};

template<typename T>
struct ApiResult {
    T value{};
    ApiFailure failure;

    bool ok() const { return !failure.failed(); }
};
