/*
 * Drives the running user interface from text commands, so that a script can step through it and
 * capture it. The constructor hooks standard input and queues the lines; runQueue() takes them one
 * at a time, hands them to run() and writes the answer before it starts the next. The steps work
 * the real widgets, poll with waitUntil() until the result is in, and return an empty string for
 * success or the reason for a failure. Text for a successful answer travels separately, in
 * m_detail. A widget can be deleted during an await, so the coroutines hold QPointers and test
 * them again on waking.
 */
#include "root/screen_tour.h"

#include "root/first_frame.h"
#include "root/input_lines.h"
#include "root/navigator.h"
#include "root/varnel_labour_app.h"
#include "screens/operations/invoice_preview_dialog.h"
#include "screens/operations/invoices_screen.h"
#include "screens/operations/payroll_screen.h"
#include "screens/operations/timesheets_screen.h"
#include "screens/settings/recent_changes_card.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/team_card.h"
#include "screens/workforce/labours_screen.h"
#include "ui/form_dialog.h"
#include "screens/shell/main_shell.h"
#include "screens/shell/module_table.h"
#include "screens/signin/login_screen.h"
#include "theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// How long a step may take before the tour gives up on it.
constexpr auto kStepDeadline = 60s;
// Time for the window to draw what it shows once its data is in (and a theme's
// cross-fade to end) before the step is answered.
constexpr auto kSettle = 800ms;
// Pause between two checks of a condition, so a change is noticed about this much late at worst.
constexpr auto kPoll = 50ms;

// The tour object of this process: lines read on the reader thread reach it
// through the application object, which outlives it.
QPointer<ScreenTour> g_tour;

// Checks before the first sleep, so a condition that already holds costs no delay, and before the
// deadline test, so one met during the last sleep still counts. A change at 120 ms is seen by the
// check at about 150 ms. The condition is taken by value because the coroutine frame must keep it
// across the sleeps. False means that the time ran out.
QCoro::Task<bool> waitUntil(std::function<bool()> condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kStepDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            co_return false;
        co_await QCoro::sleepFor(kPoll);
    }
    co_return true;
}

QCoro::Task<> settle()
{
    co_await QCoro::sleepFor(kSettle);
}

// Makes label comparison ignore case and spacing: "Visa Radar", "visa radar" and "VisaRadar" all
// become "visaradar".
QString simplified(const QString &label)
{
    return label.simplified().remove(u' ').toLower();
}

} // namespace

bool ScreenTour::requested(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--tour"));
}

ScreenTour::ScreenTour(VarnelLabourApp *root) : QObject(root), m_root(root)
{
    g_tour = this;
    // The callback runs on the reader thread, so it only posts the text. g_tour is tested inside
    // the queued call, on the application's thread, where the tour lives and may already be gone.
    readInputLines([](const QString &text) {
        QMetaObject::invokeMethod(qApp, [text] {
            if (g_tour)
                g_tour->enqueue(text);
        }, Qt::QueuedConnection);
    });
    // Once the first screen is on screen, drawn: the moment a user sees it.
    FirstFrame::notify(root->window(), [] { answer(QStringLiteral("ready")); });
}

void ScreenTour::answer(const QString &text)
{
    // The flush matters when standard output is a pipe: the line would otherwise stay in the
    // buffer while the script waits for it.
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

void ScreenTour::enqueue(const QString &line)
{
    // Blank lines get no answer. Dropping them here also guarantees that runQueue() finds at least
    // one word in a queued line.
    if (line.trimmed().isEmpty())
        return;
    m_queue.append(line);
    // A single runQueue() works at a time, so steps never overlap. A line that arrives during a
    // step just joins the queue, and the running loop picks it up.
    if (!m_running)
        QCoro::connect(runQueue(), this, [] {});
}

// Answers in the order of the commands. A failed step does not stop the queue; the next command
// runs all the same.
QCoro::Task<> ScreenTour::runQueue()
{
    // The tour may be destroyed while a step is awaited, so self is tested before members are
    // touched again.
    QPointer self(this);
    m_running = true;
    while (self && !m_queue.isEmpty()) {
        QStringList words = m_queue.takeFirst().split(u' ', Qt::SkipEmptyParts);
        const QString command = words.takeFirst();
        // Named tasks only in awaited expressions (no temporaries inside co_await).
        m_detail.clear();
        QCoro::Task<QString> step = run(command, words);
        const QString error = co_await std::move(step);
        if (!self)
            co_return;
        // A detail follows the command name after a space: a step that leaves "442" in m_detail
        // for the command shown gives "ok shown 442". It is cleared before each step so that no
        // earlier text is repeated.
        const QString detail = m_detail.isEmpty() ? QString() : u' ' + m_detail;
        answer(error.isEmpty() ? QStringLiteral("ok ") + command + detail
                               : QStringLiteral("error ") + command + QStringLiteral(": ") + error);
    }
    if (self)
        m_running = false;
}

// Picks the step by command name and number of words together, so a known command with the wrong
// count falls through to the last line. The parameters are taken by value since they must outlive
// the suspensions. An empty result means success.
QCoro::Task<QString> ScreenTour::run(QString command, QStringList words)
{
    if (!m_root)
        co_return QStringLiteral("the window is gone");
    if (command == QLatin1String("signin") && words.size() == 2) {
        const QString email = words.at(0);
        const QString password = words.at(1);
        QCoro::Task<QString> step = signIn(email, password);
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("open") && !words.isEmpty()) {
        // The line was split at spaces, so labels, paths and search texts of several words are
        // joined again.
        const QString label = words.join(u' ');
        QCoro::Task<QString> step = openModule(label);
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("preview") && words.isEmpty()) {
        QCoro::Task<QString> step = openPreview();
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("loghours") && words.isEmpty()) {
        QCoro::Task<QString> step = logHours();
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("generate") && words.isEmpty()) {
        // Null when the shell is not on top or shows another module, so one test covers both
        // cases.
        auto *invoices = currentScreen<InvoicesScreen>();
        if (!invoices)
            co_return QStringLiteral("the Invoices module is not shown");
        QCoro::Task<QString> step = invoices->generateInvoices();
        const QString error = co_await std::move(step);
        co_return finished(error);
    }
    if (command == QLatin1String("export-wps") && !words.isEmpty()) {
        auto *payroll = currentScreen<PayrollScreen>();
        if (!payroll)
            co_return QStringLiteral("the WPS Payroll module is not shown");
        // As the button does, with the file's place given and the workers
        // without bank details left out (the message says how many).
        const QString error = payroll->exportWpsFile(words.join(u' '), true);
        co_await settle();
        co_return finished(error);
    }
    if (command == QLatin1String("print-invoice") && !words.isEmpty()) {
        auto *invoices = currentScreen<InvoicesScreen>();
        if (!invoices)
            co_return QStringLiteral("the Invoices module is not shown");
        // The row at(0) below exists only in a model that is not empty.
        if (invoices->model()->rowCount() == 0)
            co_return QStringLiteral("there is no invoice");
        const QString error = invoices->printInvoice(invoices->model()->at(0), words.join(u' '));
        co_await settle();
        co_return finished(error);
    }
    if (command == QLatin1String("theme") && words.size() == 1) {
        bool ok = false;
        // toInt() gives 0 for text that is no number, so without ok the command "theme x" would
        // pass as theme 0.
        const int index = words.at(0).toInt(&ok);
        if (!ok || index < 0 || index > 8)
            co_return QStringLiteral("a theme is a number from 0 to 8");
        QCoro::Task<> change = changeTheme(index);
        co_await std::move(change);
        co_await settle();
        co_return QString();
    }
    // Accepts no word or exactly "changes"; another word ends in the unknown-command answer.
    if (command == QLatin1String("team") && (words.isEmpty() || words == QStringList{QStringLiteral("changes")})) {
        auto *settings = currentScreen<SettingsScreen>();
        if (!settings || !settings->teamCard())
            co_return QStringLiteral("the Settings module of an owner is not shown");
        QPointer<TeamCard> team = settings->teamCard();
        QPointer<RecentChangesCard> changes = settings->recentChangesCard();
        // Both lists in, or 20 s gone.
        for (int i = 0; i < 100 && team && changes
                        && (team->model()->totalCount() == 0 || changes->model()->totalCount() == 0);
             ++i)
            co_await QCoro::sleepFor(200ms);
        // Only a closed page is an error here. When the 20 s run out, the page is scrolled with
        // what the lists hold.
        if (!team || !changes)
            co_return QStringLiteral("the Settings module was closed");
        if (auto *scroll = settings->findChild<QScrollArea *>()) {
            // The team card's (or the changes card's) frame at the top of the page.
            QWidget *card = words.isEmpty() ? team->parentWidget() : changes->parentWidget();
            // Maps the card's top edge into the scrolled page and leaves 16 pixels above it: a
            // card at 640 scrolls to 624. The scroll bar clamps the value to its range, so a card
            // at 10, giving -6, stops at the minimum.
            scroll->verticalScrollBar()->setValue(card->mapTo(scroll->widget(), QPoint(0, 0)).y() - 16);
        }
        co_await settle();
        co_return QString();
    }
    if (command == QLatin1String("shown") && words.isEmpty()) {
        // openModule() resets the time to -1 when it starts measuring, so this also answers after
        // an open whose data did not arrive.
        if (m_lastShownMs < 0)
            co_return QStringLiteral("no module was opened");
        m_detail = QString::number(m_lastShownMs);
        co_return QString();
    }
    if (command == QLatin1String("screen") && words.isEmpty()) {
        // The casts accept null, so an empty history answers "other".
        QWidget *top = m_root->navigator()->top();
        m_detail = qobject_cast<MainShell *>(top) ? QStringLiteral("shell")
                   : qobject_cast<LoginScreen *>(top) ? QStringLiteral("login")
                                                      : QStringLiteral("other");
        co_return QString();
    }
    if (command == QLatin1String("find") && !words.isEmpty()) {
        QCoro::Task<QString> step = find(words.join(u' '));
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("add-worker") && words.size() == 3) {
        QCoro::Task<QString> step = addWorker(words.at(0), words.at(1), words.at(2));
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("signout") && words.isEmpty()) {
        QCoro::Task<QString> step = signOut();
        co_return co_await std::move(step);
    }
    if (command == QLatin1String("quit") && words.isEmpty()) {
        m_root->window()->close();
        co_return QString();
    }
    co_return QStringLiteral("unknown command or wrong number of words");
}

// Fills in the login form and clicks its button, so the sign-in takes the same path as a user's.
QCoro::Task<QString> ScreenTour::signIn(QString email, QString password)
{
    auto *login = qobject_cast<LoginScreen *>(m_root->navigator()->top());
    if (!login)
        co_return QStringLiteral("the login screen is not shown");
    login->emailField()->setText(email);
    login->passwordField()->setText(password);
    login->signInButton()->click();
    // Until the shell replaces the login screen, or the sign-in gives up.
    QPointer root = m_root;
    // Becomes null when the login screen is deleted, which ends the wait as well. The wait tests
    // isBusy() at once, so it relies on the click having made the screen busy before it returned.
    QPointer<LoginScreen> shown = login;
    QCoro::Task<bool> wait = waitUntil([root, shown] { return !root || !shown || !shown->isBusy(); });
    const bool finished = co_await std::move(wait);
    if (!root)
        co_return QStringLiteral("the window is gone");
    // Success is judged by the screen now on top, since an idle login screen can equally mean a
    // refusal. In that case the message bar holds the reason.
    if (!qobject_cast<MainShell *>(root->navigator()->top())) {
        const MessageBar *bar = MessageBar::current(root->navigator()->top());
        if (!finished || !bar)
            co_return QStringLiteral("the sign-in did not finish");
        co_return bar->text();
    }
    co_await settle();
    co_return QString();
}

// Selects the module, waits for its data and measures the time to the finished drawing. The
// measurement comes from the page's loadFinished signal rather than from the polling, whose 50 ms
// steps would blur it. If the load ends at 430 ms and the drawing at 442, the time kept is 442,
// although the wait may notice only at 450 and the answer follows after the settling time.
QCoro::Task<QString> ScreenTour::openModule(QString label)
{
    auto *shell = qobject_cast<MainShell *>(m_root->navigator()->top());
    if (!shell)
        co_return QStringLiteral("not signed in");
    const ModuleEntry *entry = nullptr;
    for (const ModuleEntry &e : moduleTable()) {
        if (simplified(e.label) == simplified(label))
            entry = &e;
    }
    if (!entry)
        co_return QStringLiteral("no module is called ") + label;

    // A dialog left open by an earlier step would cover the module.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Only visible dialogs are rejected; hidden ones cover nothing.
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
    // From the click until the window has drawn the loaded data: the first
    // pass of the event loop after the load ended repaints the window at once.
    m_lastShownMs = -1;
    QElapsedTimer sinceClick;
    sinceClick.start();
    // Shared because drawNow is copied into a timer or a connection and writes the time there,
    // while this coroutine reads it later.
    auto shownAfter = std::make_shared<qint64>(-1);
    // Captures the running timer by value; the copy keeps the same starting point.
    auto drawNow = [window = QPointer<QWidget>(m_root->window()), sinceClick, shownAfter] {
        // repaint() draws before it returns, unlike update(), so the time read next includes the
        // drawing.
        if (window)
            window->repaint();
        *shownAfter = sinceClick.elapsed();
    };
    shell->select(entry->id);
    QPointer<ModulePage> page = qobject_cast<ModulePage *>(shell->currentModuleScreen());
    // A page still loading is drawn after its signal. The connection is single-shot, so a later
    // reload cannot overwrite the time. With nothing loading, the next pass of the event loop
    // draws.
    if (page && page->isLoading()) {
        connect(page, &ModulePage::loadFinished, this, [this, drawNow] { QTimer::singleShot(0, this, drawNow); },
                Qt::SingleShotConnection);
    } else {
        QTimer::singleShot(0, this, drawNow);
    }
    if (page) {
        QCoro::Task<bool> wait = waitUntil([page] { return !page || !page->isLoading(); });
        const bool loaded = co_await std::move(wait);
        if (!page)
            co_return QStringLiteral("the module closed while loading");
        if (!loaded)
            co_return QStringLiteral("the module's data did not arrive");
    }
    co_await settle();
    // Read after the pause, which gives the posted drawing time to run and store its value.
    m_lastShownMs = *shownAfter;
    co_return QString();
}

// Opens the preview of the first row. The dialog pointer turns null if the dialog is deleted while
// waiting, which ends the wait and counts as a failure.
QCoro::Task<QString> ScreenTour::openPreview()
{
    auto *shell = qobject_cast<MainShell *>(m_root->navigator()->top());
    auto *invoices = shell ? qobject_cast<InvoicesScreen *>(shell->currentModuleScreen()) : nullptr;
    if (!invoices)
        co_return QStringLiteral("the Invoices module is not shown");
    if (invoices->model()->rowCount() == 0)
        co_return QStringLiteral("there is no invoice");
    QPointer<InvoicePreviewDialog> dialog = invoices->_openInvoicePreview(invoices->model()->at(0));
    QCoro::Task<bool> wait = waitUntil([dialog] { return !dialog || dialog->isVisible(); });
    const bool shown = co_await std::move(wait);
    if (!dialog || !shown)
        co_return QStringLiteral("the preview did not open");
    co_await settle();
    co_return QString();
}

// Each link may be missing: no root, another screen than the shell on top, or a module of another
// type. All of them give null.
template<typename Screen>
Screen *ScreenTour::currentScreen() const
{
    auto *shell = m_root ? qobject_cast<MainShell *>(m_root->navigator()->top()) : nullptr;
    return shell ? qobject_cast<Screen *>(shell->currentModuleScreen()) : nullptr;
}

// Passes an error through unchanged. On success it stores the message bar's text in m_detail,
// where runQueue() finds it; without a bar the answer stays a bare "ok".
QString ScreenTour::finished(const QString &error)
{
    if (!error.isEmpty())
        return error;
    if (m_root) {
        if (const MessageBar *bar = MessageBar::current(m_root->navigator()->top()))
            m_detail = bar->text();
    }
    return {};
}

// Fills in and confirms the attendance dialog, then reads the outcome from the dialog itself:
// deleted means saved, still there means refused or timed out.
QCoro::Task<QString> ScreenTour::logHours()
{
    QPointer<TimesheetsScreen> screen = currentScreen<TimesheetsScreen>();
    if (!screen)
        co_return QStringLiteral("the Timesheets module is not shown");
    QPointer<FormDialog> dialog = screen->_openLogAttendanceDialog();
    auto *choice = dialog->findChild<QComboBox *>();
    // Until the active deployments are offered.
    QCoro::Task<bool> offered = waitUntil([dialog, choice] { return !dialog || (choice && choice->count() > 0); });
    if (!co_await std::move(offered) || !dialog || !screen)
        co_return QStringLiteral("no active deployment is offered");
    // The first deployment whose worker has no entry today (as the table shows
    // them), with the dialog's own hours.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // If every worker offered already has an entry today, no index is set and the dialog's current
    // choice stands.
    for (int i = 0; i < choice->count(); ++i) {
        bool logged = false;
        // The badge is compared with its brackets, so badge "W-1" does not match an item with
        // "(W-12)". Dates are compared as ISO text, such as "2025-03-07".
        for (const Timesheet &t : screen->model()->records())
            logged = logged || (t.work_date == today && choice->itemText(i).contains(QStringLiteral("(") + t.badge_no + QStringLiteral(")")));
        if (!logged) {
            choice->setCurrentIndex(i);
            break;
        }
    }
    co_await settle();
    dialog->confirmButton()->click();
    // Saved: the dialog goes. Refused: it opens again with the reason.
    QCoro::Task<bool> settled = waitUntil([dialog] { return !dialog || (dialog->isVisible() && !dialog->failureText().isEmpty()); });
    // The result is not needed, because the dialog pointer tells the outcome.
    co_await std::move(settled);
    if (dialog) {
        const QString reason = dialog->failureText();
        // Closes the refused dialog so that it does not cover the next step. The reason is copied
        // first.
        dialog->reject();
        co_return reason.isEmpty() ? QStringLiteral("the hours were not saved") : reason;
    }
    co_await settle();
    co_return finished(QString());
}

// Searches the main window and the other visible top-level widgets for a case-sensitive part of a
// text. Table cells count even when scrolled out of sight, since the model is read and not the
// pixels.
bool ScreenTour::shows(const QString &text) const
{
    if (!m_root)
        return false;
    QList<QWidget *> tops{m_root->window()};
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != m_root->window() && w->isVisible())
            tops.append(w);
    }
    for (QWidget *top : std::as_const(tops)) {
        for (QWidget *w : top->findChildren<QWidget *>()) {
            // A widget inside a hidden parent is not visible either, so pages in the background do
            // not match.
            if (!w->isVisible())
                continue;
            if (const auto *label = qobject_cast<QLabel *>(w); label && label->text().contains(text))
                return true;
            if (const auto *button = qobject_cast<QAbstractButton *>(w); button && button->text().contains(text))
                return true;
            if (const auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->text().contains(text))
                return true;
            if (const auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
                const QAbstractItemModel *model = view->model();
                // Walks the top-level rows only; children of tree items are not searched.
                for (int r = 0; r < model->rowCount(); ++r) {
                    for (int c = 0; c < model->columnCount(); ++c) {
                        if (model->index(r, c).data(Qt::DisplayRole).toString().contains(text))
                            return true;
                    }
                }
            }
        }
    }
    return false;
}

QCoro::Task<QString> ScreenTour::find(QString text)
{
    QPointer self(this);
    // Text already shown is found at once, and no settling pause follows a match.
    QCoro::Task<bool> wait = waitUntil([self, text] { return !self || self->shows(text); });
    const bool found = co_await std::move(wait);
    if (!self || !found)
        co_return QStringLiteral("\"%1\" is not shown").arg(text);
    co_return QString();
}

// Fills in the worker form, confirms it and waits for either a refusal or the new badge in the
// register.
QCoro::Task<QString> ScreenTour::addWorker(QString badge, QString firstName, QString lastName)
{
    QPointer<LaboursScreen> screen = currentScreen<LaboursScreen>();
    if (!screen)
        co_return QStringLiteral("the Workforce module is not shown");
    QPointer<FormDialog> dialog = screen->_openAddLabourDialog();
    if (!dialog)
        co_return QStringLiteral("the Add Worker form did not open");
    // Finds a field by its accessible name, so the labels below must equal the form's exactly,
    // including the " *".
    auto field = [&dialog](const QString &label) -> QWidget * {
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (w->accessibleName() == label)
                return w;
        }
        return nullptr;
    };
    auto *badgeField = qobject_cast<QLineEdit *>(field(QStringLiteral("Badge / ID No *")));
    auto *firstField = qobject_cast<QLineEdit *>(field(QStringLiteral("First Name *")));
    auto *lastField = qobject_cast<QLineEdit *>(field(QStringLiteral("Last Name")));
    auto *trade = qobject_cast<QComboBox *>(field(QStringLiteral("Trade / Craft *")));
    // A missing field and one of another widget type both come out as null here. The form is
    // closed before the step fails.
    if (!badgeField || !firstField || !lastField || !trade) {
        dialog->reject();
        co_return QStringLiteral("the Add Worker form has not the fields it should");
    }
    badgeField->setText(badge);
    firstField->setText(firstName);
    lastField->setText(lastName);
    // The trade list may fill after the form opens. The combo box belongs to the dialog, so the
    // dialog is tested before it.
    QCoro::Task<bool> offered = waitUntil([dialog, trade] { return !dialog || trade->count() > 0; });
    if (!co_await std::move(offered) || !dialog)
        co_return QStringLiteral("no trade is offered");
    // Keeps a trade the form has already chosen.
    if (trade->currentIndex() < 0)
        trade->setCurrentIndex(0);
    co_await settle();
    dialog->confirmButton()->click();
    // Saved: the dialog goes and the register lists the badge. Refused: the
    // dialog opens again with the reason.
    auto listed = [screen, badge] {
        // A register that is still loading does not count, so the badge is looked for in the
        // finished list.
        if (!screen || screen->isLoading())
            return false;
        for (int r = 0; r < screen->model()->rowCount(); ++r) {
            if (screen->model()->at(r).badge_no == badge)
                return true;
        }
        return false;
    };
    // A deleted dialog alone does not end the wait; the register must list the badge too.
    QCoro::Task<bool> settled = waitUntil([dialog, listed] {
        return (dialog && dialog->isVisible() && !dialog->failureText().isEmpty()) || (!dialog && listed());
    });
    const bool done = co_await std::move(settled);
    // A dialog that is still there means a refusal or a timeout; the general text serves when the
    // form gives no reason.
    if (dialog) {
        const QString reason = dialog->failureText();
        dialog->reject();
        co_return reason.isEmpty() ? QStringLiteral("the worker was not saved") : reason;
    }
    if (!done || !screen)
        co_return QStringLiteral("the register does not list ") + badge;
    co_await settle();
    co_return QString();
}

QCoro::Task<QString> ScreenTour::signOut()
{
    auto *shell = qobject_cast<MainShell *>(m_root->navigator()->top());
    if (!shell)
        co_return QStringLiteral("not signed in");
    // Calls the shell's handler for the menu choice directly, without opening the menu. The shell
    // is not used afterwards, because signing out replaces it.
    shell->_onMenuChoice(QStringLiteral("logout"));
    QPointer root = m_root;
    QCoro::Task<bool> wait = waitUntil([root] { return !root || qobject_cast<LoginScreen *>(root->navigator()->top()); });
    if (!co_await std::move(wait) || !root)
        co_return QStringLiteral("the login screen did not come");
    co_await settle();
    co_return QString();
}
