#pragma once

#include "gateway/sql_token.h"

#include <QJsonObject>
#include <QString>

// The statements the gateway accepts, recognised from their tokens:
//   SELECT * FROM `Dclients` ORDER BY id DESC          (and `Dlabours`)
//   SELECT status, COUNT(*) as c FROM `Dlabours` GROUP BY status
//   SELECT COUNT(*) as c FROM `Dclients`
//   SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('E') AND password = 'P'
//   INSERT INTO `Dclients` (company_name, …, status) VALUES (…)
//   INSERT INTO `Dlabours` (badge_no, …, notes) VALUES (…)
// D is a company's data id. Keywords and column names in any case; names may
// be backquoted; the insert columns in their documented order, texts as string
// literals and the rates and amounts as numbers.
struct GatewayStatement {
    enum class Kind { SelectClients, SelectLabours, CountLaboursByStatus, CountClients, SignIn, InsertClient, InsertLabour };

    Kind kind;
    QString dataId;        // all but SignIn
    QString countAlias;    // the counting statements' "as" name
    QString email;         // SignIn
    QString password;      // SignIn
    QJsonObject values;    // inserts: column → text or number

    bool isInsert() const { return kind == Kind::InsertClient || kind == Kind::InsertLabour; }

    // Throws DomainError when the tokens are none of the shapes above.
    static GatewayStatement match(const SqlTokens &tokens);
};
