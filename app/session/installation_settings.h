#pragma once
// Settings of one installation, read once from "crewmark.ini" beside the program
// (QCoreApplication::applicationDirPath()). Every key is optional; an absent file
// or key gives the built-in default. Nothing here is read from the environment or
// the command line, and nothing is ever written back.
//
//   default_server_url     the back end a first start talks to   "http://127.0.0.1:8470/"
//   registration_passcode  the company-setup passcode              "7342"
//   sales_inquiry_email    shown in the sign-in screens' footer    "sales@varnel.example"
//   sales_phone            shown in the sign-in screens' footer    "+968 2400 0000"
//   ca_file                a PEM file of certificate authorities   (none)
//                          trusted for HTTPS besides the system's;
//                          a relative path is taken from the ini's folder
//
// Usage: InstallationSettings::instance().salesInquiryEmail()

#include <QString>

class InstallationSettings {
public:
    static constexpr const char *fileName = "crewmark.ini";

    // The settings of this installation, read from crewmark.ini on first use.
    static const InstallationSettings &instance();

    // Settings read from an explicit file (an absent file gives the defaults).
    static InstallationSettings fromFile(const QString &path);
    // The built-in defaults, as with no file at all.
    InstallationSettings();

    QString defaultServerUrl() const { return m_defaultServerUrl; }
    QString registrationPasscode() const { return m_registrationPasscode; }
    QString salesInquiryEmail() const { return m_salesInquiryEmail; }
    QString salesPhone() const { return m_salesPhone; }
    // The absolute path of ca_file, or empty when the file names none.
    QString caFile() const { return m_caFile; }

    // The sign-in screens' footer line: "Inquiries: <email> • <phone>".
    QString inquiriesLine() const;

private:
    QString m_defaultServerUrl;
    QString m_registrationPasscode;
    QString m_salesInquiryEmail;
    QString m_salesPhone;
    QString m_caFile;
};
