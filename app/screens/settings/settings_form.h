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

    static SettingsForm fromSession();

    // The server address as it is stored: trimmed, and with its closing "/"
    // when it has none (request addresses are the server address with a path
    // appended). An empty address stays empty.
    static QString serverAddress(const QString &typed);

    // Sets, in this order, serverUrl, userCompany, currencyCode and accessCode
    // to the texts trimmed of leading and trailing white space (the server
    // address as serverAddress gives it). Nothing is refused.
    void applyToSession() const;
};
