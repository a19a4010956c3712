#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string_view>

class Database;

// Saves applied once. A client sends every save with an Idempotency-Key made
// afresh for each action of its user; the HTTP stack may send the same request
// again when a connection closes before the answer (after the save was
// committed). The first request with a key runs the save and keeps its answer
// for 24 hours, per company; a repeat gets that answer and writes nothing.
//
// Only successful answers are kept: a save that failed wrote nothing, so the
// key is given up and a repeat runs again. A repeat that arrives while the
// first request still runs waits for its answer (ApiError 409 if it takes too
// long); a key used again for a different request is ApiError 422.
class IdempotentSaves {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        bool repeated = false; // the kept answer of an earlier request
    };

    explicit IdempotentSaves(Database &database);

    // 1 to 255 visible ASCII characters.
    static bool isValidKey(std::string_view key);

    // The answer that a request gets when its key holds the answer of another
    // request of the same save in another form; nothing when the other request
    // is not that (ApiError 422 then).
    using Translation = std::function<std::optional<Answer>(const QString &keptRequest, const Answer &kept)>;

    // Runs save unless the company's key already has an answer. request names
    // what was sent (method, address and a hash of the body), so that a key
    // reused for something else is told apart.
    Answer run(const QString &dataId, const QString &key, const QString &request, const std::function<Answer()> &save,
               const Translation &fromOtherForm = {});

private:
    void removeExpiredNowAndThen(qint64 now);

    Database &m_database;
    std::atomic<qint64> m_lastCleanup{0};
};
