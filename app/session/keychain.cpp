#include "session/keychain.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace {

// A keychain that answers nothing (a hung Secret Service) must not hold a save
// forever.
constexpr std::chrono::seconds jobDeadline{30};

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(Keychain::serviceName()));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // The Windows credential store names an entry by its key alone (the service
    // name is not part of it): the program's name in front keeps the entries
    // apart from those of other programs with keys of the same name.
#ifdef Q_OS_WIN
    job->setKey(Keychain::serviceName() + QLatin1Char('/') + key);
#else
    job->setKey(key);
#endif
    return job;
}

// Runs the job; false when it did not finish before the deadline.
QCoro::Task<bool> run(QKeychain::Job *job)
{
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, jobDeadline);
    co_return finished.has_value();
}

QString describe(const QKeychain::Job *job)
{
    const QString text = job->errorString();
    return text.isEmpty() ? QStringLiteral("keychain error %1").arg(int(job->error())) : text;
}

} // namespace

QString Keychain::serviceName()
{
    if (QStandardPaths::isTestModeEnabled())
        return QStringLiteral("Varnel Crewmark (test %1)").arg(QCoreApplication::applicationPid());
    return QStringLiteral("Varnel Crewmark");
}

QCoro::Task<Keychain::Read> Keychain::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    if (!co_await run(job.get()))
        co_return Read{Status::Failed, {}, QStringLiteral("the keychain did not answer")};
    switch (job->error()) {
    case QKeychain::NoError:
        co_return Read{Status::Found, job->textData(), {}};
    case QKeychain::EntryNotFound:
        co_return Read{Status::Absent, {}, {}};
    default:
        co_return Read{Status::Failed, {}, describe(job.get())};
    }
}

QCoro::Task<QString> Keychain::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    if (!co_await run(job.get()))
        co_return QStringLiteral("the keychain did not answer");
    if (job->error() != QKeychain::NoError)
        co_return describe(job.get());
    co_return QString();
}

QCoro::Task<QString> Keychain::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    if (!co_await run(job.get()))
        co_return QStringLiteral("the keychain did not answer");
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return describe(job.get());
    co_return QString();
}
