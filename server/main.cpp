// crewmark-server: the agency back end.

#include "demo/demo_data.h"
#include "engine/http_server.h"
#include "engine/open_file_limit.h"
#include "http/log.h"
#include "http/router.h"
#include "http/routes.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/migrations.h"
#include "storage/storage_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace {

struct ListenAddress {
    QString host;
    int port = 0;
};

bool parseListen(const QString &text, ListenAddress &out)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535 || host.isEmpty())
        return false;
    out = {host, port};
    return true;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "crewmark-server: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // SIGINT and SIGTERM (stop) and SIGHUP (drop the kept replies) are taken
    // by sigwait below; every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // The database files (with their write-ahead log) hold password hashes:
    // whatever the server creates is for its own user only.
    umask(0077);

    qInstallMessageHandler(logQtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("crewmark-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Varnel Crewmark agency back end: REST endpoints and the SQL gateway over SQLite or PostgreSQL."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
        QStringLiteral("Address to serve on, HOST:PORT (port 0 picks a free port). Default 127.0.0.1:8470."),
        QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8470"));
    const QCommandLineOption database(QStringLiteral("database"),
        QStringLiteral("Where the data lives: sqlite:PATH or postgresql://USER@HOST:PORT/DB "
                       "(a password may be given in the address or in PGPASSWORD). Default: %1")
            .arg(DatabaseUrl::defaultSqliteUrl()),
        QStringLiteral("URL"), DatabaseUrl::defaultSqliteUrl());
    const QCommandLineOption demo(QStringLiteral("demo"),
        QStringLiteral("Add the demonstration agency (data id cmdemo_) when the database is empty, and print its account."));
    const QCommandLineOption demoPassword(QStringLiteral("demo-password"),
        QStringLiteral("Password of the demo owner account. Default: %1").arg(QString::fromLatin1(DemoData::defaultPassword)),
        QStringLiteral("P"), QString::fromLatin1(DemoData::defaultPassword));
    const QCommandLineOption passcode(QStringLiteral("registration-passcode"),
        QStringLiteral("Passcode that backend/api.php?action=register checks. Default 7342."),
        QStringLiteral("CODE"), QStringLiteral("7342"));
    const QCommandLineOption openRegistration(QStringLiteral("open-registration"),
        QStringLiteral("Accept api/auth/register, which creates a company without any passcode."));
    const QCommandLineOption sessionIdle(QStringLiteral("session-idle"),
        QStringLiteral("A sign-in session ends after this long without a request: a number with s, m, h or d. Default 12h."),
        QStringLiteral("DURATION"), QStringLiteral("12h"));
    const QCommandLineOption sessionLifetime(QStringLiteral("session-lifetime"),
        QStringLiteral("A sign-in session ends this long after the sign-in, however much it is used. Default 30d."),
        QStringLiteral("DURATION"), QStringLiteral("30d"));
    const QCommandLineOption allowedHost(QStringLiteral("allowed-host"),
        QStringLiteral("A name the server answers to in the Host header (repeatable). Default: the loopback names "
                       "(localhost, 127.0.0.1, [::1]) on a loopback address, any name otherwise."),
        QStringLiteral("NAME"));
    // Small reads keep the processor busy, so more workers than cores only
    // queue on it; twice the cores leaves room for workers waiting on the disk
    // or on PostgreSQL, and at least 4 keep a few slow requests (a large list
    // made afresh) from holding up everything else.
    const int defaultThreads = std::clamp(2 * int(std::thread::hardware_concurrency()), 4, 16);
    const QCommandLineOption threads(QStringLiteral("threads"),
        QStringLiteral("Worker threads serving requests (each keeps one database connection). Default: twice the "
                       "processor cores, from 4 to 16 (here %1).").arg(defaultThreads),
        QStringLiteral("N"), QString::number(defaultThreads));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"),
        QStringLiteral("Open connections served at once; one more is answered 503. Default 10000 "
                       "(fewer when the open-file limit is lower)."),
        QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption maxPerAddress(QStringLiteral("max-connections-per-address"),
        QStringLiteral("Open connections one caller address may hold; one more is answered 503. Once three quarters "
                       "of --max-connections are open, an address holding 16 or more gets no further one. Default 256."),
        QStringLiteral("N"), QStringLiteral("256"));
    const QCommandLineOption maxBodyMemory(QStringLiteral("max-body-memory"),
        QStringLiteral("Memory for request bodies still arriving, all connections together, in MiB; a body that "
                       "finds no room is answered 503. Default 256."),
        QStringLiteral("MIB"), QStringLiteral("256"));
    const QCommandLineOption trustedProxy(QStringLiteral("trusted-proxy"),
        QStringLiteral("A load balancer's address or range (CIDR, e.g. 10.0.0.0/8; repeatable) that may name the caller "
                       "in X-Forwarded-For; the header of any other peer is ignored."),
        QStringLiteral("CIDR"));
    const QCommandLineOption headerTimeout(QStringLiteral("header-timeout"),
        QStringLiteral("A request whose header has not fully arrived this long after its first byte is dropped. Default 10s."),
        QStringLiteral("DURATION"), QStringLiteral("10s"));
    const QCommandLineOption bodyTimeout(QStringLiteral("body-timeout"),
        QStringLiteral("A request whose body has not fully arrived this long after its header is dropped. Default 30s."),
        QStringLiteral("DURATION"), QStringLiteral("30s"));
    const QCommandLineOption idleTimeout(QStringLiteral("idle-timeout"),
        QStringLiteral("A kept-alive connection without a new request for this long is closed. Default 30s."),
        QStringLiteral("DURATION"), QStringLiteral("30s"));
    const QCommandLineOption backupTo(QStringLiteral("backup-to"),
        QStringLiteral("Write a consistent copy of the SQLite database to FILE (a new file) and exit; other servers may "
                       "go on serving the database meanwhile."),
        QStringLiteral("FILE"));
    const QCommandLineOption replyCache(QStringLiteral("reply-cache-mb"),
        QStringLiteral("Memory for list replies kept between requests while a company's data is unchanged, in MiB "
                       "(0 keeps none). Default 256."),
        QStringLiteral("MIB"), QStringLiteral("256"));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"),
        QStringLiteral("Serve HTTPS only, with the certificate (and its chain) in this PEM file. Needs --tls-key."),
        QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
        QStringLiteral("The private key of --tls-cert, a PEM file without a passphrase."), QStringLiteral("FILE"));
    parser.addOptions({listen, database, demo, demoPassword, passcode, openRegistration, sessionIdle, sessionLifetime, allowedHost,
                       threads, backupTo, maxConnections, maxPerAddress, maxBodyMemory, trustedProxy, headerTimeout, bodyTimeout, idleTimeout, replyCache, tlsCert, tlsKey});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1 (see --help)").arg(parser.positionalArguments().first()));

    ListenAddress address;
    if (!parseListen(parser.value(listen), address))
        return fail(QStringLiteral("--listen needs HOST:PORT, e.g. 127.0.0.1:8470"));
    bool threadsOk = false;
    const int threadCount = parser.value(threads).toInt(&threadsOk);
    if (!threadsOk || threadCount < 1 || threadCount > 256)
        return fail(QStringLiteral("--threads needs a number from 1 to 256"));
    bool replyCacheOk = false;
    const qint64 replyCacheMib = parser.value(replyCache).toLongLong(&replyCacheOk);
    if (!replyCacheOk || replyCacheMib < 0 || replyCacheMib > 1024 * 1024)
        return fail(QStringLiteral("--reply-cache-mb needs a number of MiB from 0 to 1048576"));
    if (parser.value(passcode).trimmed().isEmpty())
        return fail(QStringLiteral("--registration-passcode must not be empty"));
    if (parser.isSet(demo) && parser.value(demoPassword).isEmpty())
        return fail(QStringLiteral("--demo-password must not be empty"));
    for (const QString &name : parser.values(allowedHost))
        if (!http::AllowedHosts::isValidName(name))
            return fail(QStringLiteral("--allowed-host needs a host name or address, e.g. crewmark.example or 10.0.0.5"));
    SessionPolicy sessions;
    const auto idle = SessionPolicy::parseDuration(parser.value(sessionIdle));
    const auto lifetime = SessionPolicy::parseDuration(parser.value(sessionLifetime));
    if (!idle)
        return fail(QStringLiteral("--session-idle needs a duration such as 45m, 12h or 2d"));
    if (!lifetime)
        return fail(QStringLiteral("--session-lifetime needs a duration such as 12h or 30d"));
    sessions.idle = *idle;
    sessions.lifetime = *lifetime;
    engine::EngineLimits limits;
    bool connectionsOk = false;
    limits.maxConnections = parser.value(maxConnections).toInt(&connectionsOk);
    if (!connectionsOk || limits.maxConnections < 1)
        return fail(QStringLiteral("--max-connections needs a positive number"));
    bool perAddressOk = false;
    limits.maxConnectionsPerAddress = parser.value(maxPerAddress).toInt(&perAddressOk);
    if (!perAddressOk || limits.maxConnectionsPerAddress < 1)
        return fail(QStringLiteral("--max-connections-per-address needs a positive number"));
    bool bodyMemoryOk = false;
    const qint64 bodyMemoryMib = parser.value(maxBodyMemory).toLongLong(&bodyMemoryOk);
    if (!bodyMemoryOk || bodyMemoryMib < 1 || bodyMemoryMib > 1024 * 1024)
        return fail(QStringLiteral("--max-body-memory needs a number of MiB from 1 to 1048576"));
    limits.bodyMemory = std::size_t(bodyMemoryMib) * 1024 * 1024;
    http::TrustedProxies proxies;
    for (const QString &range : parser.values(trustedProxy))
        if (!proxies.add(range.trimmed().toStdString()))
            return fail(QStringLiteral("--trusted-proxy needs an address or a range such as 10.0.0.0/8 or fd00::/8"));
    for (const auto &[option, target] : {std::pair{&headerTimeout, &limits.headerTimeout}, std::pair{&bodyTimeout, &limits.bodyTimeout},
                                         std::pair{&idleTimeout, &limits.idleTimeout}}) {
        const auto duration = SessionPolicy::parseDuration(parser.value(*option));
        if (!duration)
            return fail(QStringLiteral("--%1 needs a duration such as 10s or 2m").arg(option->names().first()));
        *target = *duration;
    }
    if (parser.isSet(tlsCert) != parser.isSet(tlsKey))
        return fail(QStringLiteral("--tls-cert and --tls-key go together: give both for HTTPS, or neither"));
    for (const QCommandLineOption *option : {&tlsCert, &tlsKey}) {
        if (!parser.isSet(*option))
            continue;
        QFile file(parser.value(*option));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("--%1: cannot read %2: %3").arg(option->names().first(), file.fileName(), file.errorString()));
    }
    // Every connection holds a descriptor; the rest are kept for the database
    // connections, the database files and the log.
    const long openFiles = engine::raiseOpenFileLimit();
    limits.maxConnections = int(std::min<long>(limits.maxConnections, std::max<long>(1, openFiles - threadCount - 64)));

    if (parser.isSet(backupTo)) {
        try {
            Database source(DatabaseUrl::parse(parser.value(database)));
            writeSqliteBackup(source, parser.value(backupTo));
            source.closeThreadConnection();
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
        std::printf("backup written to %s\n", QFile::encodeName(parser.value(backupTo)).constData());
        return 0;
    }

    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(DatabaseUrl::parse(parser.value(database)));
        const int steps = runMigrations(*db);
        logLine(QStringLiteral("database %1 at schema version %2 (%3 step(s) applied now)")
                    .arg(db->url().describe()).arg(latestSchemaVersion()).arg(steps));
        if (parser.isSet(demo)) {
            const QString password = parser.value(demoPassword);
            const bool defaultPassword = password == QLatin1String(DemoData::defaultPassword);
            switch (DemoData::seed(*db, password)) {
            case DemoData::Outcome::Added:
                std::printf("demo company \"%s\" added; sign in as %s with password %s\n", DemoData::companyName,
                            DemoData::ownerEmail,
                            defaultPassword ? DemoData::defaultPassword : "(the one given by --demo-password)");
                break;
            case DemoData::Outcome::AlreadyPresent:
                std::printf("demo company \"%s\" already present; sign in as %s\n", DemoData::companyName, DemoData::ownerEmail);
                break;
            case DemoData::Outcome::DatabaseNotEmpty:
                std::printf("the database already holds other companies: demo data not added\n");
                break;
            }
            std::fflush(stdout);
        }
    } catch (const std::invalid_argument &e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }

    RegistrationPolicy policy{parser.value(passcode).trimmed(), parser.isSet(openRegistration)};
    auto routes = std::make_unique<Routes>(*db, policy, sessions, replyCacheMib * 1024 * 1024);
    http::Router router;
    router.setAllowedHosts(http::AllowedHosts::forListener(address.host, parser.values(allowedHost)));
    routes->install(router);
    auto server = std::make_unique<engine::HttpServer>(router, threadCount, limits);
    server->trustProxies(proxies);
    const bool https = parser.isSet(tlsCert);
    if (https) {
        try {
            server->useTls(QFile::encodeName(parser.value(tlsCert)).toStdString(),
                           QFile::encodeName(parser.value(tlsKey)).toStdString());
        } catch (const std::exception &e) {
            return fail(QString::fromLocal8Bit(e.what()));
        }
    }
    int port = 0;
    try {
        port = server->listen(address.host.toStdString(), address.port);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("cannot listen on %1:%2: %3").arg(address.host).arg(address.port).arg(QString::fromLocal8Bit(e.what())));
    }
    server->start();
    const QString shownHost = address.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(address.host) : address.host;
    std::printf("listening on %s://%s:%d/\n", https ? "https" : "http", shownHost.toLocal8Bit().constData(), port);
    std::fflush(stdout);

    int signal = 0;
    for (;;) {
        sigwait(&stopSignals, &signal);
        if (signal != SIGHUP)
            break;
        routes->dropKeptReplies();
        logLine(QStringLiteral("kept list replies dropped on SIGHUP"));
    }
    logLine(QStringLiteral("stopping on signal %1").arg(signal));
    server->stop();
    server.reset();
    routes.reset();
    db->closeThreadConnection();
    db.reset();
    return 0;
}
