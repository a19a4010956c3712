// crewmark-server: the agency back end.

#include "demo/demo_data.h"
#include "engine/http_server.h"
#include "engine/open_file_limit.h"
#include "http/allowed_hosts.h"
#include "http/log.h"
#include "http/router.h"
#include "http/routes.h"
#include "main/server_options.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/database_url.h"
#include "storage/migrations.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/stat.h>
#include <variant>

namespace {

// Gives back the exit status along with printing the message, so that main can end with `return
// fail(...)`; a normal end returns 0 instead.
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
    // The mask has to be set before any thread exists, because a thread copies the mask of its
    // creator at birth. A thread started earlier would still take SIGTERM with its default action,
    // which ends the process without the orderly teardown at the end of main.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket whose peer has gone away raises SIGPIPE, which by default kills the
    // process; ignored, the write fails with EPIPE and only that connection is affected.
    std::signal(SIGPIPE, SIG_IGN);
    // The database files (with their write-ahead log) hold password hashes:
    // whatever the server creates is for its own user only.
    umask(0077);

    qInstallMessageHandler(logQtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("crewmark-server"));
    // Qt's --version option prints the application name and version, so both are set before the
    // command line is processed.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    ServerCommandLine commandLine;
    commandLine.process(QCoreApplication::arguments());
    auto read = commandLine.options();
    if (const QString *problem = std::get_if<QString>(&read))
        return fail(*problem);
    ServerOptions &options = std::get<ServerOptions>(read);
    const int threadCount = options.threads;
    engine::EngineLimits &limits = options.limits;
    const ListenAddress &address = options.listen;

    // Every connection holds a descriptor; the rest are kept for the database
    // connections, the database files and the log.
    const long openFiles = engine::raiseOpenFileLimit();
    // The result stays between 1 and the requested number. With 1024 descriptors and 8 threads,
    // 1024 - 8 - 64 leaves 952, so a request for 10000 becomes 952; with 60 descriptors the
    // difference is -12 and 1 is used.
    limits.maxConnections = int(std::min<long>(limits.maxConnections, std::max<long>(1, openFiles - threadCount - 64)));

    // Backup mode returns before the migrations, the demo data and the listener are reached.
    if (options.backupTo) {
        try {
            Database source(DatabaseUrl::parse(options.databaseUrl));
            writeSqliteBackup(source, *options.backupTo);
            source.closeThreadConnection();
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
        std::printf("backup written to %s\n", QFile::encodeName(*options.backupTo).constData());
        return 0;
    }

    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(DatabaseUrl::parse(options.databaseUrl));
        // The schema is brought up to date before Routes is built and the server starts, so no
        // request meets an older one.
        const int steps = runMigrations(*db);
        logLine(QStringLiteral("database %1 at schema version %2 (%3 step(s) applied now)")
                    .arg(db->url().describe()).arg(latestSchemaVersion()).arg(steps));
        if (options.demo) {
            const QString password = options.demoPassword;
            // Only the built-in password is echoed below; one chosen by the operator is kept out
            // of the output.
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

    auto routes = std::make_unique<Routes>(*db, options.registration, options.sessions, options.keptReplyBytes);
    http::Router router;
    router.setAllowedHosts(http::AllowedHosts::forListener(address.host, options.allowedHosts));
    routes->install(router);
    auto server = std::make_unique<engine::HttpServer>(router, threadCount, limits);
    server->trustProxies(options.proxies);
    // options() fills tlsCert and tlsKey together, so this one test also covers reading the key
    // below.
    const bool https = options.tlsCert.has_value();
    if (https) {
        try {
            server->useTls(QFile::encodeName(*options.tlsCert).toStdString(),
                           QFile::encodeName(*options.tlsKey).toStdString());
        } catch (const std::exception &e) {
            return fail(QString::fromLocal8Bit(e.what()));
        }
    }
    int port = 0;
    try {
        // With port 0 the system picks the port, so the address printed below uses this result and
        // not address.port.
        port = server->listen(address.host.toStdString(), address.port);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("cannot listen on %1:%2: %3").arg(address.host).arg(address.port).arg(QString::fromLocal8Bit(e.what())));
    }
    server->start();
    const QString shownHost = address.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(address.host) : address.host;
    std::printf("listening on %s://%s:%d/\n", https ? "https" : "http", shownHost.toLocal8Bit().constData(), port);
    // Output to a pipe or a file is block-buffered; without the flush, a program waiting for this
    // line would not see it while main sleeps in sigwait.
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
    // Teardown runs against the order of construction: the server works with the router that
    // Routes filled, and Routes works on the database, so each goes before what it refers to.
    server->stop();
    server.reset();
    routes.reset();
    db->closeThreadConnection();
    db.reset();
    return 0;
}
