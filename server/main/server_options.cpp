/*
 * Turns the command line into a checked ServerOptions that main can act on. The constructor
 * declares the options, with their defaults as text, and registers them with one shared
 * QCommandLineParser; process() or parse() then feeds it the arguments, and options() reads the
 * values back. That order matters, since options() looks only at what the parser holds. It stops
 * at the first value it cannot accept and returns a message in place of the options, so a caller
 * never receives a partly filled set. Defaults pass through the same checks as values typed by the
 * user.
 */
#include "main/server_options.h"

#include "demo/demo_data.h"
#include "http/allowed_hosts.h"
#include "storage/database_url.h"

#include <QFile>

#include <algorithm>
#include <thread>

namespace {

// Splits at the last colon, so the colons inside an IPv6 address stay with the host: [::1]:8470
// gives host ::1 and port 8470. Text without a colon, or with nothing before it such as :8470, is
// refused. On failure `out` is left untouched.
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
    // The host is tested again because removing the brackets can empty it, as with []:80. Port 0
    // is let through, since it asks for a free port; a missing port, as in localhost:, fails in
    // toInt.
    if (!ok || port < 0 || port > 65535 || host.isEmpty())
        return false;
    out = {host, port};
    return true;
}

// Small reads keep the processor busy, so more workers than cores only queue
// on it; twice the cores leaves room for workers waiting on the disk or on
// PostgreSQL, and at least 4 keep a few slow requests (a large list made
// afresh) from holding up everything else.
int defaultThreadCount()
{
    // One core gives 2 and is raised to 4, six cores give 12, and 32 cores give 64 and are cut to
    // 16. hardware_concurrency() may return 0 when the count is unknown, which also ends up as 4.
    return std::clamp(2 * int(std::thread::hardware_concurrency()), 4, 16);
}

} // namespace

// The thread count is worked out once and used for both the help text and the default of
// --threads. Members are initialised in the order the class declares them, so m_defaultThreads
// must be declared ahead of m_threads. Most defaults are written twice, once in the description
// and once as the value, and the two have to be changed together.
ServerCommandLine::ServerCommandLine()
    : m_defaultThreads(defaultThreadCount())
    , m_listen(QStringLiteral("listen"),
               QStringLiteral("Address to serve on, HOST:PORT (port 0 picks a free port). Default 127.0.0.1:8470."),
               QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8470"))
    , m_database(QStringLiteral("database"),
                 QStringLiteral("Where the data lives: sqlite:PATH or postgresql://USER@HOST:PORT/DB "
                                "(a password may be given in the address or in PGPASSWORD). Default: %1")
                     .arg(DatabaseUrl::defaultSqliteUrl()),
                 QStringLiteral("URL"), DatabaseUrl::defaultSqliteUrl())
    , m_demo(QStringLiteral("demo"),
             QStringLiteral("Add the demonstration agency (data id cmdemo_) when the database is empty, and print its account."))
    , m_demoPassword(QStringLiteral("demo-password"),
                     QStringLiteral("Password of the demo owner account. Default: %1").arg(QString::fromLatin1(DemoData::defaultPassword)),
                     QStringLiteral("P"), QString::fromLatin1(DemoData::defaultPassword))
    , m_passcode(QStringLiteral("registration-passcode"),
                 QStringLiteral("Passcode that backend/api.php?action=register checks. Default 7342."),
                 QStringLiteral("CODE"), QStringLiteral("7342"))
    , m_openRegistration(QStringLiteral("open-registration"),
                         QStringLiteral("Accept api/auth/register, which creates a company without any passcode."))
    , m_sessionIdle(QStringLiteral("session-idle"),
                    QStringLiteral("A sign-in session ends after this long without a request: a number with s, m, h or d. Default 12h."),
                    QStringLiteral("DURATION"), QStringLiteral("12h"))
    , m_sessionLifetime(QStringLiteral("session-lifetime"),
                        QStringLiteral("A sign-in session ends this long after the sign-in, however much it is used. Default 30d."),
                        QStringLiteral("DURATION"), QStringLiteral("30d"))
    , m_allowedHost(QStringLiteral("allowed-host"),
                    QStringLiteral("A name the server answers to in the Host header (repeatable). Default: the loopback names "
                                   "(localhost, 127.0.0.1, [::1]) on a loopback address, any name otherwise."),
                    QStringLiteral("NAME"))
    , m_threads(QStringLiteral("threads"),
                QStringLiteral("Worker threads serving requests (each keeps one database connection). Default: twice the "
                               "processor cores, from 4 to 16 (here %1).").arg(m_defaultThreads),
                QStringLiteral("N"), QString::number(m_defaultThreads))
    , m_maxConnections(QStringLiteral("max-connections"),
                       QStringLiteral("Open connections served at once; one more is answered 503. Default 10000 "
                                      "(fewer when the open-file limit is lower)."),
                       QStringLiteral("N"), QStringLiteral("10000"))
    , m_maxPerAddress(QStringLiteral("max-connections-per-address"),
                      QStringLiteral("Open connections one caller address may hold; one more is answered 503. Once three quarters "
                                     "of --max-connections are open, an address holding 16 or more gets no further one. Default 256."),
                      QStringLiteral("N"), QStringLiteral("256"))
    , m_maxBodyMemory(QStringLiteral("max-body-memory"),
                      QStringLiteral("Memory for request bodies still arriving, all connections together, in MiB; a body that "
                                     "finds no room is answered 503. Default 256."),
                      QStringLiteral("MIB"), QStringLiteral("256"))
    , m_trustedProxy(QStringLiteral("trusted-proxy"),
                     QStringLiteral("A load balancer's address or range (CIDR, e.g. 10.0.0.0/8; repeatable) that may name the caller "
                                    "in X-Forwarded-For; the header of any other peer is ignored."),
                     QStringLiteral("CIDR"))
    , m_headerTimeout(QStringLiteral("header-timeout"),
                      QStringLiteral("A request whose header has not fully arrived this long after its first byte is dropped. Default 10s."),
                      QStringLiteral("DURATION"), QStringLiteral("10s"))
    , m_bodyTimeout(QStringLiteral("body-timeout"),
                    QStringLiteral("A request whose body has not fully arrived this long after its header is dropped. Default 30s."),
                    QStringLiteral("DURATION"), QStringLiteral("30s"))
    , m_idleTimeout(QStringLiteral("idle-timeout"),
                    QStringLiteral("A kept-alive connection without a new request for this long is closed. Default 30s."),
                    QStringLiteral("DURATION"), QStringLiteral("30s"))
    , m_backupTo(QStringLiteral("backup-to"),
                 QStringLiteral("Write a consistent copy of the SQLite database to FILE (a new file) and exit; other servers may "
                                "go on serving the database meanwhile."),
                 QStringLiteral("FILE"))
    , m_replyCache(QStringLiteral("reply-cache-mb"),
                   QStringLiteral("Memory for list replies kept between requests while a company's data is unchanged, in MiB "
                                  "(0 keeps none). Default 256."),
                   QStringLiteral("MIB"), QStringLiteral("256"))
    , m_tlsCert(QStringLiteral("tls-cert"),
                QStringLiteral("Serve HTTPS only, with the certificate (and its chain) in this PEM file. Needs --tls-key."),
                QStringLiteral("FILE"))
    , m_tlsKey(QStringLiteral("tls-key"),
               QStringLiteral("The private key of --tls-cert, a PEM file without a passphrase."), QStringLiteral("FILE"))
{
    m_parser.setApplicationDescription(QStringLiteral(
        "Varnel Crewmark agency back end: REST endpoints and the SQL gateway over SQLite or PostgreSQL."));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    // The parser knows only the options listed here; one that is declared above but left out of
    // this list would be refused as unknown on the command line.
    m_parser.addOptions({m_listen, m_database, m_demo, m_demoPassword, m_passcode, m_openRegistration, m_sessionIdle,
                         m_sessionLifetime, m_allowedHost, m_threads, m_backupTo, m_maxConnections, m_maxPerAddress,
                         m_maxBodyMemory, m_trustedProxy, m_headerTimeout, m_bodyTimeout, m_idleTimeout, m_replyCache,
                         m_tlsCert, m_tlsKey});
}

// QCommandLineParser::process() ends the program itself: after printing for --help and --version,
// and with an error for an unknown option or a missing value. When this returns, the arguments
// were well formed, so main goes straight on to options(), which judges the values.
void ServerCommandLine::process(const QStringList &arguments)
{
    m_parser.process(arguments);
}

// Unlike process(), this never exits: it returns false on malformed arguments, and parserError()
// then holds the reason. --help and --version are merely recorded as set, so acting on them is up
// to the caller.
bool ServerCommandLine::parse(const QStringList &arguments)
{
    return m_parser.parse(arguments);
}

QString ServerCommandLine::parserError() const
{
    return m_parser.errorText();
}

QString ServerCommandLine::helpText() const
{
    return m_parser.helpText();
}

// Holds either the complete options or the text of the first problem found, which main prints
// before exiting. For an option given more than once, value() yields the last one, while values()
// collects them all for the repeatable ones.
std::variant<ServerOptions, QString> ServerCommandLine::options() const
{
    const QCommandLineParser &parser = m_parser;
    // The server takes no bare arguments, so a database path typed without --database is reported
    // here and does not lead to a silent start on the default database.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument %1 (see --help)").arg(parser.positionalArguments().first());

    ServerOptions options;
    if (!parseListen(parser.value(m_listen), options.listen))
        return QStringLiteral("--listen needs HOST:PORT, e.g. 127.0.0.1:8470");
    bool threadsOk = false;
    options.threads = parser.value(m_threads).toInt(&threadsOk);
    // toInt() clears the flag for text such as 8x or an empty value. The upper bound applies to an
    // explicit choice and is wider than the 4 to 16 of the computed default.
    if (!threadsOk || options.threads < 1 || options.threads > 256)
        return QStringLiteral("--threads needs a number from 1 to 256");
    bool replyCacheOk = false;
    const qint64 replyCacheMib = parser.value(m_replyCache).toLongLong(&replyCacheOk);
    if (!replyCacheOk || replyCacheMib < 0 || replyCacheMib > 1024 * 1024)
        return QStringLiteral("--reply-cache-mb needs a number of MiB from 0 to 1048576");
    // The range check has to come first: at the largest value, 1048576 MiB, the product is 2^40
    // bytes and fits easily in 64 bits, while an unchecked number could overflow. The default of
    // 256 becomes 268435456.
    options.keptReplyBytes = replyCacheMib * 1024 * 1024;
    // Tested after trimming because the trimmed text is what gets stored further down; a passcode
    // of blanks alone would otherwise end up empty.
    if (parser.value(m_passcode).trimmed().isEmpty())
        return QStringLiteral("--registration-passcode must not be empty");
    options.demo = parser.isSet(m_demo);
    options.demoPassword = parser.value(m_demoPassword);
    // The password matters only together with --demo, as main reads it only when seeding, so an
    // empty one is let pass without that option.
    if (options.demo && options.demoPassword.isEmpty())
        return QStringLiteral("--demo-password must not be empty");
    // Without --allowed-host the list is empty; main passes it on with the listen host, and
    // AllowedHosts::forListener settles which names apply.
    options.allowedHosts = parser.values(m_allowedHost);
    for (const QString &name : options.allowedHosts)
        if (!http::AllowedHosts::isValidName(name))
            return QStringLiteral("--allowed-host needs a host name or address, e.g. crewmark.example or 10.0.0.5");
    const auto idle = SessionPolicy::parseDuration(parser.value(m_sessionIdle));
    const auto lifetime = SessionPolicy::parseDuration(parser.value(m_sessionLifetime));
    if (!idle)
        return QStringLiteral("--session-idle needs a duration such as 45m, 12h or 2d");
    if (!lifetime)
        return QStringLiteral("--session-lifetime needs a duration such as 12h or 30d");
    options.sessions.idle = *idle;
    options.sessions.lifetime = *lifetime;
    engine::EngineLimits &limits = options.limits;
    bool connectionsOk = false;
    // There is no upper bound here beyond what an int holds; main lowers the number afterwards to
    // fit the open-file limit.
    limits.maxConnections = parser.value(m_maxConnections).toInt(&connectionsOk);
    if (!connectionsOk || limits.maxConnections < 1)
        return QStringLiteral("--max-connections needs a positive number");
    bool perAddressOk = false;
    limits.maxConnectionsPerAddress = parser.value(m_maxPerAddress).toInt(&perAddressOk);
    if (!perAddressOk || limits.maxConnectionsPerAddress < 1)
        return QStringLiteral("--max-connections-per-address needs a positive number");
    bool bodyMemoryOk = false;
    const qint64 bodyMemoryMib = parser.value(m_maxBodyMemory).toLongLong(&bodyMemoryOk);
    // The smallest value is 1, whereas --reply-cache-mb accepts 0 as a way to keep nothing.
    if (!bodyMemoryOk || bodyMemoryMib < 1 || bodyMemoryMib > 1024 * 1024)
        return QStringLiteral("--max-body-memory needs a number of MiB from 1 to 1048576");
    limits.bodyMemory = std::size_t(bodyMemoryMib) * 1024 * 1024;
    // Ranges go straight into options.proxies one at a time; when one is refused, the whole
    // options object is dropped with the return, so the earlier ones have no effect.
    for (const QString &range : parser.values(m_trustedProxy))
        if (!options.proxies.add(range.trimmed().toStdString()))
            return QStringLiteral("--trusted-proxy needs an address or a range such as 10.0.0.0/8 or fd00::/8");
    // Each pair ties an option to the limit it fills, so the three timeouts share one check, and
    // the message takes its name from the option, as in --header-timeout. The braced list deduces
    // a single pair type, so a further entry needs a target of the same type.
    for (const auto &[option, target] : {std::pair{&m_headerTimeout, &limits.headerTimeout}, std::pair{&m_bodyTimeout, &limits.bodyTimeout},
                                         std::pair{&m_idleTimeout, &limits.idleTimeout}}) {
        const auto duration = SessionPolicy::parseDuration(parser.value(*option));
        if (!duration)
            return QStringLiteral("--%1 needs a duration such as 10s or 2m").arg(option->names().first());
        *target = *duration;
    }
    // The two flags differ exactly when one file is given without the other.
    if (parser.isSet(m_tlsCert) != parser.isSet(m_tlsKey))
        return QStringLiteral("--tls-cert and --tls-key go together: give both for HTTPS, or neither");
    for (const QCommandLineOption *option : {&m_tlsCert, &m_tlsKey}) {
        if (!parser.isSet(*option))
            continue;
        // Opened only to find out whether it can be read, so that a wrong path is reported with
        // the option's name before the database is touched. The contents are not looked at here;
        // main hands the paths to useTls, and the file closes at the end of each pass.
        QFile file(parser.value(*option));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("--%1: cannot read %2: %3").arg(option->names().first(), file.fileName(), file.errorString());
    }
    // Both paths are set or neither is, thanks to the pair check above; main relies on this when
    // it tests tlsCert alone.
    if (parser.isSet(m_tlsCert)) {
        options.tlsCert = parser.value(m_tlsCert);
        options.tlsKey = parser.value(m_tlsKey);
    }
    // Left unset unless the option was given, because its mere presence makes main write a copy
    // and exit rather than serve.
    if (parser.isSet(m_backupTo))
        options.backupTo = parser.value(m_backupTo);
    // Taken over unparsed: main calls DatabaseUrl::parse inside its try blocks, so an exception
    // thrown there still ends in a message and exit status 2.
    options.databaseUrl = parser.value(m_database);
    // Filled by position: the trimmed passcode first, then whether open registration was asked
    // for.
    options.registration = {parser.value(m_passcode).trimmed(), parser.isSet(m_openRegistration)};
    return options;
}
