#pragma once

#include "engine/engine_limits.h"
#include "http/trusted_proxies.h"
#include "service/auth_service.h"
#include "service/session_policy.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

struct ListenAddress {
    QString host;
    int port = 0;
};

// What crewmark-server's command line asks for, every value checked.
struct ServerOptions {
    ListenAddress listen;
    QString databaseUrl;
    bool demo = false;
    QString demoPassword;
    RegistrationPolicy registration;
    SessionPolicy sessions;
    QStringList allowedHosts;
    int threads = 0;
    // The connection cap as given, before the open-file limit lowers it.
    engine::EngineLimits limits;
    http::TrustedProxies proxies;
    qint64 keptReplyBytes = 0;
    std::optional<QString> backupTo; // set: write the backup and exit
    std::optional<QString> tlsCert;  // with tlsKey: serve HTTPS only
    std::optional<QString> tlsKey;
};

// crewmark-server's options, with their help texts and defaults, and their
// reading into ServerOptions.
class ServerCommandLine {
public:
    ServerCommandLine();

    // As the program reads its arguments: --help and --version print and exit
    // 0, an unknown option or a missing value prints why and exits 1.
    void process(const QStringList &arguments);
    // The same without exiting: false for what process() exits 1 on, with
    // the reason in parserError().
    bool parse(const QStringList &arguments);
    QString parserError() const;

    // The options processed or parsed, or the message for the first value
    // that is wrong ("--threads needs a number from 1 to 256"). The TLS files
    // must be readable.
    std::variant<ServerOptions, QString> options() const;

    QString helpText() const;

private:
    QCommandLineParser m_parser;
    int m_defaultThreads;
    QCommandLineOption m_listen;
    QCommandLineOption m_database;
    QCommandLineOption m_demo;
    QCommandLineOption m_demoPassword;
    QCommandLineOption m_passcode;
    QCommandLineOption m_openRegistration;
    QCommandLineOption m_sessionIdle;
    QCommandLineOption m_sessionLifetime;
    QCommandLineOption m_allowedHost;
    QCommandLineOption m_threads;
    QCommandLineOption m_maxConnections;
    QCommandLineOption m_maxPerAddress;
    QCommandLineOption m_maxBodyMemory;
    QCommandLineOption m_trustedProxy;
    QCommandLineOption m_headerTimeout;
    QCommandLineOption m_bodyTimeout;
    QCommandLineOption m_idleTimeout;
    QCommandLineOption m_backupTo;
    QCommandLineOption m_replyCache;
    QCommandLineOption m_tlsCert;
    QCommandLineOption m_tlsKey;
};
