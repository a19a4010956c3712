#pragma once
// The four session values the settings page edits, read from the session when
// the page is made and written back by "Save Settings".
//
//   SettingsForm f = SettingsForm::fromSession();
//   f.businessName = "  Acme LLC ";
//   f.applyToSession();          // global::userCompany == "Acme LLC"

#include <QString>

struct SettingsForm {
    QString businessName; // userCompany
    QString currency;     // currencyCode
    QString accessCode;   // accessCode
    QString serverUrl;    // serverUrl

    // Why a field cannot be saved, beside the field; empty when it can.
    struct Problems {
        QString currency;
        QString serverUrl;
        bool any() const { return !currency.isEmpty() || !serverUrl.isEmpty(); }
    };

    static SettingsForm fromSession();

    // Why a typed server address cannot work: it must be an http or https
    // address naming a host, with no blanks, query or fragment ("htp//wrong
    // server" cannot). Empty when it can; a missing closing "/" is no problem
    // (serverAddress adds it).
    static QString serverAddressProblem(const QString &typed);
    // The currency must not be blank; the server address as above.
    Problems problems() const;

    // The server address as it is stored: trimmed, and with its closing "/"
    // when it has none (request addresses are the server address with a path
    // appended). An empty address stays empty.
    static QString serverAddress(const QString &typed);

    // Sets, in this order, serverUrl, userCompany, currencyCode and accessCode
    // to the texts trimmed of leading and trailing white space (the server
    // address as serverAddress gives it). Only for a form without problems().
    void applyToSession() const;
};
