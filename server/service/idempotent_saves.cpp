/*
 * Lets one request at a time run the save for a company's key and gives repeats the stored answer.
 * The key's database row is the shared state: the request whose claim() succeeds runs the save,
 * then keeps the answer or releases the key. The others poll that row until an answer appears, the
 * key is free to claim, or the wait is over.
 */
#include "service/idempotent_saves.h"

#include "repo/company_repository.h"
#include "repo/idempotency_repository.h"
#include "service/api_error.h"
#include "storage/database.h"

#include <QDateTime>
#include <QThread>

#include <chrono>

namespace {

constexpr qint64 keptFor = 24 * 60 * 60;   // seconds
constexpr qint64 cleanupEvery = 10 * 60;   // seconds
constexpr std::chrono::seconds waitForFirst{15};
constexpr std::chrono::milliseconds pollEvery{50};

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

IdempotentSaves::IdempotentSaves(Database &database)
    : m_database(database)
{
}

bool IdempotentSaves::isValidKey(std::string_view key)
{
    if (key.empty() || key.size() > 255)
        return false;
    // Visible ASCII only: a space, a control character or a byte beyond 0x7e makes the key
    // invalid.
    for (const char c : key)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

void IdempotentSaves::removeExpiredNowAndThen(qint64 at)
{
    qint64 last = m_lastCleanup.load();
    // When several threads find the cleanup due at once, the exchange succeeds for one of them and
    // the rest return.
    if (at - last < cleanupEvery || !m_lastCleanup.compare_exchange_strong(last, at))
        return;
    IdempotencyRepository(m_database.connection()).removeOlderThan(at - keptFor);
}

IdempotentSaves::Answer IdempotentSaves::run(const QString &dataId, const QString &key, const QString &request,
                                             const std::function<Answer()> &save, const Translation &fromOtherForm)
{
    QSqlDatabase db = m_database.connection();
    const auto company = CompanyRepository(db).findByDataId(dataId);
    if (!company)
        return save(); // which tells that the company does not exist
    removeExpiredNowAndThen(now());
    const IdempotencyRepository keys(db);
    // The wait is measured on the steady clock, which clock adjustments do not move; the age of a
    // key is stored, so it needs wall-clock seconds.
    const auto giveUpAt = std::chrono::steady_clock::now() + waitForFirst;
    for (;;) {
        if (keys.claim(company->id, key, request, now())) {
            Answer answer;
            try {
                answer = save();
            } catch (...) {
                // The save wrote nothing: a repeat may run it again. (Should
                // even this fail, the key stays claimed and repeats are
                // refused, which doubles nothing either.)
                try {
                    keys.release(company->id, key);
                } catch (const std::exception &) {
                }
                throw;
            }
            // Only a 2xx answer is replayed. Any other frees the key, so the client can correct
            // the request and send it again under the same key.
            if (answer.status >= 200 && answer.status < 300)
                keys.keep(company->id, key, answer.status, answer.contentType, answer.body);
            else
                keys.release(company->id, key);
            return answer;
        }
        const auto kept = keys.find(company->id, key);
        if (!kept && std::chrono::steady_clock::now() < giveUpAt)
            continue; // given up meanwhile: claim it afresh
        if (!kept)
            throw ApiError(409, QStringLiteral("another request with this Idempotency-Key is running; try again in a moment"));
        // Cleanup runs only now and then, so an expired key can still be found; releasing it here
        // makes the 24 hours hold regardless.
        if (kept->createdAt < now() - keptFor) {
            keys.release(company->id, key);
            continue;
        }
        // A different request text gets through only when the first has finished and a translation
        // was supplied; otherwise it is refused at once, without waiting.
        if (kept->request != request && !(kept->done && fromOtherForm))
            throw ApiError(422, QStringLiteral("this Idempotency-Key was already used for a different request"));
        if (kept->done) {
            const Answer first{kept->status, kept->contentType, kept->answer, true};
            if (kept->request == request)
                return first;
            // The check above ensures that fromOtherForm is set whenever the texts differ. An
            // empty result means the two requests are not the same save.
            if (auto translated = fromOtherForm(kept->request, first)) {
                translated->repeated = true;
                return *translated;
            }
            throw ApiError(422, QStringLiteral("this Idempotency-Key was already used for a different request"));
        }
        if (std::chrono::steady_clock::now() >= giveUpAt)
            throw ApiError(409, QStringLiteral("the first request with this Idempotency-Key has not finished; try again in a moment"));
        // 15 seconds in steps of 50 ms make at most about 300 rounds.
        QThread::msleep(pollEvery.count());
    }
}
