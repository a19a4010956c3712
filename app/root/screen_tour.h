#pragma once
// A scripted tour of the running program, for making screenshots of it
// (scripts/screenshots). It exists only when the program is started with
// `--tour`: the module then reads one command per line on standard input and
// answers each on standard output once the window shows the result, so that a
// script can capture the screen in between.
//
//   signin EMAIL PASSWORD   signs in through the login screen
//   open MODULE             selects a module by its side-list label ("Workforce",
//                           "Visa Radar", …) and waits for its data
//   preview                 opens the tax-invoice preview of the first invoice
//                           (the Invoices module must be shown)
//   loghours                logs a day's hours as "Log Worker Hours" does: the dialog's
//                           hours for today, for the first active deployment whose
//                           worker the table shows no entry of today (the Timesheets
//                           module must be shown); answers with the message shown
//   generate                "Generate New Invoice" (the Invoices module must be shown);
//                           answers with the message shown
//   export-wps PATH         "Export WPS SIF Bank File" saving to PATH, workers without
//                           bank details left out (the WPS Payroll module must be shown)
//   print-invoice PATH      prints the first invoice to the PDF file PATH, as the
//                           preview's print does (the Invoices module must be shown)
//   team [changes]          scrolls the Settings page to "Team & Access" (or to "Recent
//                           Changes") once both lists are in (the Settings module of an
//                           owner must be shown)
//   theme INDEX             switches to a colour theme of the catalogue (0 to 8)
//   screen                  answers "ok screen login" or "ok screen shell": which
//                           screen the window shows (after a start, whether a
//                           remembered session signed in by itself)
//   find TEXT               waits until the window shows TEXT: in a label, a
//                           button, a field, or a cell of a table or list (all its
//                           rows, as the module holds them), or gives up
//   add-worker BADGE FIRST LAST
//                           adds a worker as "Add Worker" does (the first trade
//                           offered; the Workforce module must be shown) and waits
//                           for the register to list the badge; a refusal answers
//                           with the form's reason
//   signout                 "Sign Out" from the avatar menu; waits for the login screen
//   shown                   answers "ok shown MS": the milliseconds the last
//                           `open` took from the click until the module's data
//                           was in and the window had drawn it (the pause the
//                           tour leaves for screenshots not counted)
//   quit                    closes the window (the program ends)
//
// Answers: "ready" once the window has drawn its first frame, then "ok COMMAND" or
// "error COMMAND: reason" for each command. The password travels on standard
// input, never on the command line, and is never echoed.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

class VarnelLabourApp;

class ScreenTour : public QObject {
    Q_OBJECT
public:
    // Whether the entry arguments ask for the tour.
    static bool requested(const QStringList &arguments);

    // Starts the tour over `root`; "ready" follows the window's first frame.
    explicit ScreenTour(VarnelLabourApp *root);

private:
    void enqueue(const QString &line);
    QCoro::Task<> runQueue();
    QCoro::Task<QString> run(QString command, QStringList words);
    QCoro::Task<QString> signIn(QString email, QString password);
    QCoro::Task<QString> openModule(QString label);
    QCoro::Task<QString> openPreview();
    QCoro::Task<QString> logHours();
    QCoro::Task<QString> find(QString text);
    QCoro::Task<QString> addWorker(QString badge, QString firstName, QString lastName);
    QCoro::Task<QString> signOut();
    // Whether a visible widget of the window (or of an open dialog) shows `text`.
    bool shows(const QString &text) const;
    template<typename Screen>
    Screen *currentScreen() const;
    // The answer of a step that ended: its error, or none with the message bar's
    // text said after "ok COMMAND".
    QString finished(const QString &error);
    static void answer(const QString &text);

    QPointer<VarnelLabourApp> m_root;
    QStringList m_queue;
    bool m_running = false;
    QString m_detail;          // said after "ok COMMAND" (the answer of `shown`)
    qint64 m_lastShownMs = -1; // of the last `open`
};
