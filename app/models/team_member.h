#pragma once
// One user of the signed-in company, as the team list reads it (never a
// password or hash: the server sends none).

#include <QJsonObject>
#include <QString>

struct TeamMember {
    // The shortest password the server takes.
    static constexpr int kMinPasswordLength = 8;
    // Why `password` (as typed in the field `label`) cannot be set: blank or
    // shorter than kMinPasswordLength once trimmed. Empty when it can.
    static QString passwordProblem(const QString &label, const QString &password);

    qint64 id = 0;
    QString email;
    QString firstName;
    QString lastName;
    int userType = 2;     // 1 owner, any other value a manager
    bool active = true;
    QString lastSignIn;   // ISO time (UTC) of the last sign-in; empty when never

    // Reads "id", "emailid", "firstname", "lastname", "usertype", "active",
    // "last_signin"; a missing or mistyped value keeps its default.
    static TeamMember fromJson(const QJsonObject &row);

    // "First Last", or the e-mail when both names are blank.
    QString displayName() const;
    bool isOwner() const { return userType == 1; }
    // "Owner / Admin" or "Manager", as the shell labels the signed-in user.
    QString roleLabel() const;

    bool operator==(const TeamMember &) const = default;
};
