#pragma once
// The one HTTP client of the application. Every back-end request goes through
// send(): one long-lived QNetworkAccessManager on the UI thread, with no cookie
// jar, no cache and no stored credentials, so nothing passes from one call to
// the next. A deadline covers the whole request: when it passes the reply is
// aborted and whatever arrives later is ignored.
//
// The sign-in session: a request to the back end (an address under
// global::serverUrl) carries "Authorization: Bearer " + global::sessionToken
// when there is a token. A 401 answer to it ends the session
// (global::endSession), unless a newer sign-in has replaced that token meanwhile.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

namespace net {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QString url;                                    // used as given; only http and https are sent
    QList<QPair<QByteArray, QByteArray>> headers;   // sent in this order
    QByteArray body;                                // POST only
    int deadlineMs = 0;                             // whole-request limit; 0 = none
};

struct HttpReply {
    // false when no HTTP reply arrived: transport error, time-out, malformed
    // address (an unusable URL or a scheme other than http/https).
    bool replied = false;
    bool timedOut = false;
    int status = 0;
    QByteArray contentType;   // the "Content-Type" header as received (empty when absent)
    QByteArray body;
    QString error;            // why there is no reply (empty when replied)
};

// Sends one request and waits for its reply, the failure or the deadline.
// Never throws. UI thread only.
QCoro::Task<HttpReply> send(HttpRequest request);

} // namespace net
