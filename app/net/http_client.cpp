#include "http_client.h"

#include "huge_pages.h"
#include "json_row_reader.h"
#include "net/trusted_authorities.h"
#include "session/global.h"

#include <memory>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

namespace net {

namespace {

// A cookie jar that keeps nothing: no cookie passes from one call to the next.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QNetworkAccessManager *manager()
{
    // One manager for the process, owned by the application object so that it
    // goes away with it. No cache is installed; credentials are never stored
    // (authentication requests are left unanswered and fail).
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        trustInstallationAuthorities();
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        instance->setCookieJar(new NoCookieJar(instance));
    }
    return instance;
}

bool isUsableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// This machine's own address: the local back end that the run command starts.
bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSafeHeaderValue(const QByteArray &value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// Errors below the HTTP layer: no usable reply, whatever status may have been
// read before the failure (a reply cut off mid-body is not a reply).
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError)
           || (error >= QNetworkReply::ProxyConnectionRefusedError
               && error <= QNetworkReply::UnknownProxyError);
}

// A body shorter than its announced length: the connection ended mid-reply.
bool isTruncated(QNetworkReply *reply, qint64 received)
{
    // A compressed body is announced by its compressed length; Qt hands it
    // over decompressed, so the two cannot be compared.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && received < length.toLongLong();
}

} // namespace

QCoro::Task<HttpReply> send(HttpRequest request)
{
    HttpReply out;
    const QUrl url(request.url, QUrl::StrictMode);
    if (!isUsableUrl(url)) {
        out.error = QStringLiteral("malformed address: ") + request.url;
        co_return out;
    }

    QNetworkRequest req(url);
    for (const auto &[name, value] : request.headers) {
        if (!isSafeHeaderValue(name) || !isSafeHeaderValue(value)) {
            out.error = QStringLiteral("malformed header value for ") + QString::fromLatin1(name);
            co_return out;
        }
        req.setRawHeader(name, value);
    }
    // The session token goes to the back end only, never to another address.
    const bool toBackEnd = !global::serverUrl.isEmpty() && request.url.startsWith(global::serverUrl);
    const QString token = toBackEnd ? global::sessionToken : QString();
    if (!token.isEmpty()) {
        const QByteArray authorization = "Bearer " + token.toUtf8();
        if (isSafeHeaderValue(authorization))
            req.setRawHeader("Authorization", authorization);
    }
    // Compression pays on a real network. Over the loopback a list of 40 MB
    // travels in a few tens of milliseconds but takes hundreds to inflate,
    // and its announced length then no longer proves the whole body arrived:
    // it is asked for as it stands.
    if (isLoopback(url) && !req.hasRawHeader("Accept-Encoding"))
        req.setRawHeader("Accept-Encoding", "identity");
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply *reply = request.method == HttpRequest::Method::Get
                               ? manager()->get(req)
                               : manager()->post(req, request.body);

    // The deadline covers the whole request: when it passes the reply is
    // aborted, which finishes it at once; nothing read after that is used.
    auto timedOut = std::make_shared<bool>(false);
    QTimer *deadline = nullptr;
    if (request.deadlineMs > 0) {
        deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        deadline->setTimerType(Qt::PreciseTimer);   // a coarse timer may fire 5 % early
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        deadline->start(request.deadlineMs);
    }

    // The body is taken over as it arrives, a chunk per pass of the event
    // loop: one readAll() of a large reply at the end would hold the UI
    // thread for the whole copy.
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, body] {
        if (body->isEmpty()) {
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // With room for the JSON reader to read it in place.
            if (announced > 0 && announced < (qint64(1) << 31)) {
                body->reserve(qsizetype(announced) + kJsonReadPadding);
                adviseHugePages(body->constData(), size_t(announced));
            }
        }
        body->append(reply->readAll());
    });

    // Why an HTTPS server was not trusted, in the words of the TLS library.
    auto tlsErrors = std::make_shared<QStringList>();
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [tlsErrors](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            tlsErrors->append(error.errorString());
    });

    co_await reply;

    if (deadline)
        deadline->stop();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut) {
        out.timedOut = true;
        out.error = QStringLiteral("no reply within %1 ms").arg(request.deadlineMs);
    } else if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
        out.error = QStringLiteral("the server's certificate is not trusted: ")
                    + (tlsErrors->isEmpty() ? reply->errorString() : tlsErrors->join(QStringLiteral("; ")));
    } else if (!status.isValid() || isTransportError(reply->error())) {
        out.error = reply->errorString();
    } else if (isTruncated(reply, body->size() + reply->bytesAvailable())) {
        out.error = QStringLiteral("the connection closed before the whole reply arrived");
    } else {
        out.replied = true;
        out.status = status.toInt();
        out.contentType = reply->rawHeader("Content-Type");
        body->append(reply->readAll());
        out.body = std::move(*body);
    }
    reply->deleteLater();
    if (out.replied && out.status == 401 && toBackEnd && token == global::sessionToken)
        global::endSession();
    co_return out;
}

} // namespace net
