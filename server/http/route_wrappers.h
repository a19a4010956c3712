#pragma once

#include "http/http_reply.h"
#include "repo/company_repository.h"
#include "service/idempotent_saves.h"

#include <QString>

#include <functional>

class Database;
class SessionService;
struct SignedIn;

// A read route's handler, given the company (as read with the session, its
// data version included) once the request's session has been found to belong
// to it.
using ReadHandler = std::function<void(const http::Request &, http::Response &, const Company &)>;
// A data route's handler, given the data id once the request's session has
// been found to belong to that company.
using DataHandler = std::function<void(const http::Request &, http::Response &, const QString &dataId)>;
// A route's handler that needs the session's user (team management, a
// user's own password), given once the session has been found live (and,
// for a company's route, to belong to that company).
using UserHandler = std::function<void(const http::Request &, http::Response &, const SignedIn &)>;

// The wrappers the routes go through: failures turned into the one error
// shape, the session's right to the company checked, and saves applied once
// per Idempotency-Key.
class RouteWrappers {
public:
    RouteWrappers(Database &database, SessionService &sessions, IdempotentSaves &saves);

    // Every route: a failure becomes the error reply. After a storage failure
    // the database connections are opened afresh on their next use (a
    // restarted PostgreSQL), and a request whose connection was lost before it
    // wrote anything runs again.
    reply::Handler guarded(reply::Handler handler) const;
    // Reads one company's data: the data id of the query "?dataid=".
    reply::Handler reads(ReadHandler handler) const;
    // Writes one company's data: the data id of the header "x-dataid", the
    // session checked before the body is read, and the save applied once.
    reply::Handler writes(DataHandler handler) const;
    // The same two, handing over the session's user.
    reply::Handler readsAsUser(UserHandler handler) const;
    reply::Handler writesAsUser(UserHandler handler) const;
    // A save of the signed-in user's own (no data id needed: the session
    // names the company), applied once per Idempotency-Key.
    reply::Handler writesOwn(UserHandler handler) const;

private:
    Database *m_database;
    SessionService *m_sessions;
    IdempotentSaves *m_saves;
};

// A save applied once: with an Idempotency-Key header, a repeat of the request
// gets the first answer (marked "Idempotent-Replayed: true") and writes
// nothing. Without the header the save simply runs. fromOtherForm answers a
// key first used by another form of the same save.
DataHandler once(IdempotentSaves *saves, DataHandler handler, IdempotentSaves::Translation fromOtherForm = {});
