#include "session/global.h"

#include "session/installation_settings.h"
#include "session/keychain.h"
#include "session/preferences_store.h"

#include <QDebug>
#include <QRegularExpression>

#include <exception>
#include <limits>
#include <optional>

namespace global {

void ThemeNotifier::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

QString serverUrl = InstallationSettings::instance().defaultServerUrl();
QString gatewayPrefix = QStringLiteral("backend/");
int userId = 0;
QString userEmail;
QString userPassword;
QString userName;
QString userCompany;
QString dataId;
QString accessCode;
int userType = 1;
QString currencyCode = QStringLiteral("OMR");
bool rememberMe = true;
ThemeNotifier themeNotifier;
QString registrationPasscode = InstallationSettings::instance().registrationPasscode();
QString sessionToken;
SessionNotifier sessionNotifier;

namespace {

const QString passwordKey = QStringLiteral("userpassword");
// The keychain entry of the session token (there is never a plain value).
const QString tokenKey = QStringLiteral("sessiontoken");

// One step of a load, save or clear went wrong; the message is the error's text.
struct StepFailed {
    QString message;
};

void check(bool ok, const QString &error)
{
    if (!ok)
        throw StepFailed{error};
}

void logFailure(const char *prefix, const QString &message)
{
    qDebug().noquote() << QLatin1String(prefix) + message;
}

// Reads one typed key of the opened store, or throws StepFailed.
QString loadText(const PreferencesStore &store, const QString &key, const QString &absent)
{
    std::optional<QString> value;
    QString error;
    check(store.readText(key, &value, &error), error);
    return value.value_or(absent);
}

int loadInt(const PreferencesStore &store, const QString &key, int absent)
{
    std::optional<int> value;
    QString error;
    check(store.readInt(key, &value, &error), error);
    return value.value_or(absent);
}

bool loadBool(const PreferencesStore &store, const QString &key, bool absent)
{
    std::optional<bool> value;
    QString error;
    check(store.readBool(key, &value, &error), error);
    return value.value_or(absent);
}

void openStore(PreferencesStore &store)
{
    QString error;
    check(store.open(&error), error);
}

void saveText(PreferencesStore &store, const QString &key, const QString &value)
{
    QString error;
    check(store.writeText(key, value, &error), error);
}

void saveInt(PreferencesStore &store, const QString &key, int value)
{
    QString error;
    check(store.writeInt(key, value, &error), error);
}

void saveBool(PreferencesStore &store, const QString &key, bool value)
{
    QString error;
    check(store.writeBool(key, value, &error), error);
}

void removeKey(PreferencesStore &store, const QString &key)
{
    QString error;
    check(store.remove(key, &error), error);
}

// The remembered password goes, protected entry first, then any plain value.
QCoro::Task<> removePassword(PreferencesStore &store)
{
    const QString error = co_await Keychain::remove(passwordKey);
    check(error.isEmpty(), error);
    removeKey(store, passwordKey);
}

QCoro::Task<> removeToken()
{
    const QString error = co_await Keychain::remove(tokenKey);
    check(error.isEmpty(), error);
}

QCoro::Task<> load()
{
    PreferencesStore store;
    openStore(store);
    serverUrl = loadText(store, QStringLiteral("server"), InstallationSettings::instance().defaultServerUrl());
    userId = loadInt(store, QStringLiteral("userid"), 0);
    userEmail = loadText(store, QStringLiteral("useremailid"), QString());

    // Both keychain reads start together and are taken in order: the second is
    // answered without waiting for this coroutine to resume between them, and a
    // keychain that does not answer holds the start for one deadline, not two.
    QCoro::Task<Keychain::Read> passwordRead = Keychain::read(passwordKey);
    QCoro::Task<Keychain::Read> tokenRead = Keychain::read(tokenKey);

    // The protected entry first; an unreachable keychain counts as no entry. Then a
    // plain value left by an earlier installation.
    const Keychain::Read protectedEntry = co_await std::move(passwordRead);
    if (protectedEntry.status == Keychain::Status::Found)
        userPassword = protectedEntry.value;
    else
        userPassword = loadText(store, passwordKey, QString());
    // The remembered session, beside the password; unreadable counts as none.
    const Keychain::Read tokenEntry = co_await std::move(tokenRead);
    sessionToken = tokenEntry.status == Keychain::Status::Found ? tokenEntry.value : QString();

    userName = loadText(store, QStringLiteral("username"), QString());
    userCompany = loadText(store, QStringLiteral("usercompany"), QString());
    dataId = loadText(store, QStringLiteral("dataid"), QString());
    accessCode = loadText(store, QStringLiteral("accesscode"), QString());
    userType = loadInt(store, QStringLiteral("usertype"), 1);
    rememberMe = loadBool(store, QStringLiteral("rememberme"), true);
    themeNotifier.setValue(loadInt(store, QStringLiteral("theme_index"), 0));
}

QCoro::Task<> save()
{
    PreferencesStore store;
    openStore(store);
    saveText(store, QStringLiteral("server"), serverUrl);
    saveInt(store, QStringLiteral("userid"), userId);
    saveText(store, QStringLiteral("useremailid"), userEmail);
    if (rememberMe) {
        // Protected entry written first: a plain value from an earlier
        // installation goes only once its protected copy exists.
        const QString error = co_await Keychain::write(passwordKey, userPassword);
        check(error.isEmpty(), error);
        removeKey(store, passwordKey);
        if (sessionToken.isEmpty()) {
            co_await removeToken();
        } else {
            const QString tokenError = co_await Keychain::write(tokenKey, sessionToken);
            check(tokenError.isEmpty(), tokenError);
        }
    } else {
        co_await removePassword(store);
        co_await removeToken();
    }
    saveText(store, QStringLiteral("username"), userName);
    saveText(store, QStringLiteral("usercompany"), userCompany);
    saveText(store, QStringLiteral("dataid"), dataId);
    saveText(store, QStringLiteral("accesscode"), accessCode);
    saveInt(store, QStringLiteral("usertype"), userType);
    saveBool(store, QStringLiteral("rememberme"), rememberMe);
    saveInt(store, QStringLiteral("theme_index"), themeNotifier.value());
}

QCoro::Task<> clear()
{
    PreferencesStore store;
    openStore(store);
    removeKey(store, QStringLiteral("useremailid"));
    co_await removePassword(store);
    co_await removeToken();
    removeKey(store, QStringLiteral("dataid"));
    userEmail.clear();
    userPassword.clear();
    dataId.clear();
    sessionToken.clear();
}

// What endSession() removes from the saved settings: the remembered token, then
// the data id (unless a new sign-in has set one meanwhile).
QCoro::Task<> forgetEndedSession()
{
    PreferencesStore store;
    openStore(store);
    co_await removeToken();
    if (dataId.isEmpty())
        removeKey(store, QStringLiteral("dataid"));
}

// Runs one of the operations above, turning any failure into its log line.
QCoro::Task<> guarded(QCoro::Task<> operation, const char *prefix)
{
    try {
        co_await std::move(operation);
    } catch (const StepFailed &failure) {
        logFailure(prefix, failure.message);
    } catch (const std::exception &e) {
        logFailure(prefix, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logFailure(prefix, QStringLiteral("unknown error"));
    }
}

} // namespace

QCoro::Task<> loadUserSetting()
{
    return guarded(load(), "Error loading settings: ");
}

QCoro::Task<> saveUserSetting()
{
    return guarded(save(), "Error saving settings: ");
}

QCoro::Task<> clearUserSession()
{
    return guarded(clear(), "Error clearing session: ");
}

void endSession()
{
    if (userEmail.isEmpty() || dataId.isEmpty())
        return;
    sessionToken.clear();
    dataId.clear();
    emit sessionNotifier.ended();
    QCoro::connect(guarded(forgetEndedSession(), "Error clearing session: "), &sessionNotifier, [] {});
}

// The session's integers (the sign-in reply's "id" and "usertype", the id the
// gateway gives a saved record, the dashboard's client count) are read from a
// QVariant as QJsonValue::toVariant() gives it: null gives 0, an integer gives
// itself, anything else goes through its text form, so any double, a whole one
// such as 3.0 ("3.0") too, gives 0. Record fields are read by fields::integer,
// which differs on purpose: see record_fields.cpp.
int intParse(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toInt();
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::Long:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? int(n) : 0;
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        // A fractional number's text form carries a point ("3.0"), a yes/no reads
        // "true"/"false": neither is a decimal integer.
        return 0;
    default:
        break;
    }
    QString text = value.toString().trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    // Digits only from here: no second sign, no blanks, no point.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!(base == 10 ? decimal : hexadecimal).match(text).hasMatch())
        return 0;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    if (!ok)
        return 0;
    const qulonglong limit = negative ? qulonglong(std::numeric_limits<int>::max()) + 1
                                      : qulonglong(std::numeric_limits<int>::max());
    if (magnitude > limit)
        return 0;
    return negative ? int(-qlonglong(magnitude)) : int(magnitude);
}

bool isEmailValid(const QString &text)
{
    // \w is ASCII here; the whole text must match, a trailing line break included.
    static const QRegularExpression email(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_\\-.]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}")));
    return email.match(text).hasMatch();
}

void resetSessionToInitial()
{
    const InstallationSettings &installation = InstallationSettings::instance();
    serverUrl = installation.defaultServerUrl();
    gatewayPrefix = QStringLiteral("backend/");
    userId = 0;
    userEmail.clear();
    userPassword.clear();
    userName.clear();
    userCompany.clear();
    dataId.clear();
    accessCode.clear();
    userType = 1;
    currencyCode = QStringLiteral("OMR");
    rememberMe = true;
    themeNotifier.setValue(0);
    registrationPasscode = installation.registrationPasscode();
    sessionToken.clear();
}

} // namespace global
