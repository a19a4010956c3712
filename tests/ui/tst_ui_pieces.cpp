/*
 * Each test puts real widgets on screen and drives them with clicks, keys and direct calls, then
 * reads back what a user would see. The message bar, form dialog, busy button and module page are
 * checked for their states before, during and after a request; icons and shipped fonts are checked
 * against real font data. The tests share no members, so each slot builds its own window and can
 * run alone. Geometry, visibility and focus mean something only once a window is really up, which
 * is why many tests wait for exposure or activation before they measure.
 */
#include "api/api_failure.h"
#include "ui/busy_button.h"
#include "ui/choice_box.h"
#include "ui/form_dialog.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"
#include "ui/progress_circle.h"
#include "ui/startup_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include "test_program.h"

class TstUiPieces : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row; a
    // renamed test needs both names changed.
    void iconGlyphsByName_data();
    void iconGlyphsByName();
    void messageBarOneAtATime();
    void messageBarGoesAfterFourSeconds();
    void messageBarNeedsAShownAnchor();
    void formDialogStaysBusyUntilSettled();
    void formDialogNeverScrollsSideways();
    void formDialogFailureKeepsFieldsInView();
    void modulePageKeepsLoadFailureUntilSuccess();
    void formDialogKeepsUnknownChoice();
    void formDialogRowsOfTwo();
    void busyButtonHidesCaption();
    void modulePageLoading();
    void shippedFontsAdded();
};

// A codepoint of 0 marks a name that has no icon, and the test takes its second branch for it. The
// other rows include names with underscores, which must be matched whole.
void TstUiPieces::iconGlyphsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("codepoint");
    QTest::newRow("dashboard") << "dashboard" << 0xe871u;
    QTest::newRow("assignment turned in") << "assignment_turned_in" << 0xe862u;
    QTest::newRow("account balance wallet") << "account_balance_wallet" << 0xe850u;
    QTest::newRow("radar") << "radar" << 0xf04eu;
    QTest::newRow("unknown") << "no_such_icon" << 0u;
}

void TstUiPieces::iconGlyphsByName()
{
    QFETCH(QString, name);
    QFETCH(uint, codepoint);
    // The cast gives both sides the same type as the uint column, which QCOMPARE needs.
    QCOMPARE(uint(IconFont::codepoint(name)), codepoint);
    QVERIFY(!IconFont::family().isEmpty());
    if (codepoint) {
        // The embedded font really draws it.
        QVERIFY(QFontMetrics(IconFont::font(24)).inFontUcs4(codepoint));
        // A known name must also give a drawable icon, and an unknown one an empty glyph and a
        // null icon rather than some substitute picture.
        QVERIFY(!IconFont::icon(name, Qt::white).isNull());
    } else {
        QVERIFY(IconFont::glyph(name).isEmpty());
        QVERIFY(IconFont::icon(name, Qt::white).isNull());
    }
}

// Showing a second bar must replace the first, even when it has another style. QPointer turns null
// when its widget is deleted, so the test can watch a bar disappear without touching freed memory.
void TstUiPieces::messageBarOneAtATime()
{
    QWidget window;
    window.resize(800, 600);
    // Created before window.show(), so it is shown along with its parent. A child added to a
    // window already on screen stays hidden until shown itself, and a hidden anchor gets no bar.
    auto *screen = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPointer<MessageBar> first = MessageBar::show(screen, QStringLiteral("first"));
    QVERIFY(first);
    QPointer<MessageBar> second = MessageBar::show(screen, QStringLiteral("second"), MessageBar::Style::Error);
    QVERIFY(second);
    // The first bar may already be deleted or only hidden with its deletion still pending; both
    // are fine as long as it can't be seen beside the second.
    QVERIFY(!first || first->isHidden());
    QCOMPARE(MessageBar::current(screen), second.data());
    QCOMPARE(second->text(), QStringLiteral("second"));
    QCOMPARE(second->style(), MessageBar::Style::Error);
    // Floating at the bottom of the window, inside it.
    QVERIFY(second->geometry().bottom() < window.height());
    // In a window 600 high the top edge must lie below 300, so the bar sits in the lower half.
    QVERIFY(second->geometry().top() > window.height() / 2);
    // Runs the event loop while it waits, which gives a pending deletion the chance to happen.
    QTRY_VERIFY(!first);
}

// Tests both ends of the bar's life: still visible halfway through, gone some time after. At a
// duration of 4 s the first check comes at 2 s, and the bar then has up to 12 s more to go, which
// leaves room for a slow machine.
void TstUiPieces::messageBarGoesAfterFourSeconds()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<MessageBar> bar = MessageBar::show(&window, QStringLiteral("✓ Saved"));
    QVERIFY(bar);
    // qWait keeps processing events, so the bar's timer really runs here; a plain sleep would
    // prove nothing about it.
    QTest::qWait(MessageBar::kDurationMs / 2);
    QVERIFY(bar && bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!bar, MessageBar::kDurationMs * 3);
}

void TstUiPieces::messageBarNeedsAShownAnchor()
{
    QWidget window;
    auto *hidden = new QWidget(&window);
    // An explicit hide() is remembered by Qt, so the window.show() below doesn't bring this child
    // up with the rest.
    hidden->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With a hidden anchor show() gives back null, so callers can't count on getting a bar. The
    // next check makes sure none was left on the window either.
    QVERIFY(!MessageBar::show(hidden, QStringLiteral("nobody sees this")));
    QVERIFY(!MessageBar::current(&window));
}

// Follows one dialog through refusal, confirmation, failed save and successful save. The confirmed
// signal doesn't close the dialog; only finishSave(true) does, so what was typed survives a failed
// request. The dialog is made with new and held in a QPointer because it deletes itself in the
// end.
void TstUiPieces::formDialogStaysBusyUntilSettled()
{
    QWidget parent;
    parent.show();
    QPointer<FormDialog> dlg = new FormDialog(QStringLiteral("Register Hiring Contractor"),
                                              QStringLiteral("Save Contractor"), &parent);
    QLineEdit *name = dlg->addText(QStringLiteral("Company Name *"), {}, FormDialog::Width::Full);
    // An empty result lets the confirmation through, and any other text is shown as the refusal.
    // Three spaces trim to nothing, so they count as missing, and the expected message has lost
    // the star of the label "Company Name *".
    dlg->setValidator([name]() -> QString {
        return name->text().trimmed().isEmpty() ? FormDialog::requiredProblem(QStringLiteral("Company Name *"))
                                                : QString();
    });
    bool visibleAtConfirm = false;
    // Visibility has to be noted while the signal is being emitted. Looking afterwards couldn't
    // tell a dialog that stayed open from one that closed and came back.
    connect(dlg, &FormDialog::confirmed, this, [&] { visibleAtConfirm = dlg->isVisible(); });
    QSignalSpy confirmed(dlg.data(), &FormDialog::confirmed);
    dlg->open();

    // A refusal names the field and confirms nothing.
    name->setText(QStringLiteral("   "));
    QTest::mouseClick(dlg->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed.count(), 0);
    QCOMPARE(dlg->failureText(), QStringLiteral("Company Name is required."));
    QVERIFY(!dlg->isBusy());

    // Confirmed: on screen and busy while the request runs; a second press,
    // Cancel and Escape do nothing.
    name->setText(QStringLiteral(" Gulf Build LLC "));
    // The spaces around the name pass the validator, which trims only its own copy. The field
    // keeps them, as the comparison after the failed save shows.
    QTest::mouseClick(dlg->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed.count(), 1);
    QVERIFY(visibleAtConfirm);
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->isBusy());
    QVERIFY(dlg->failureText().isEmpty());
    QVERIFY(!dlg->confirmButton()->isEnabled());
    QVERIFY(!dlg->cancelButton()->isEnabled());
    // Three ways in are tried while busy: a click on the disabled button, the Escape key, and
    // reject() called directly. The last one matters because it goes past the disabled Cancel
    // button.
    dlg->confirmButton()->click();
    QTest::keyClick(dlg, Qt::Key_Escape);
    dlg->reject();
    QCOMPARE(confirmed.count(), 1);
    // The pointer is tested first, since a dialog that had wrongly closed might already be
    // deleted.
    QVERIFY(dlg && dlg->isVisible());

    // Failed: the reason, with what was typed, and the dialog usable again.
    dlg->finishSave(false, QStringLiteral("The server did not answer in time."));
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->isBusy());
    QVERIFY(dlg->confirmButton()->isEnabled());
    QCOMPARE(name->text(), QStringLiteral(" Gulf Build LLC "));
    QCOMPARE(dlg->failureText(), QStringLiteral("The server did not answer in time."));
    // The second press must count again: 2 confirmations in all, which shows that the failure
    // really ended the busy state.
    QTest::mouseClick(dlg->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed.count(), 2);
    // Success closes the dialog without another press. The deletion may come later through the
    // event loop, hence the QTRY check after it.
    dlg->finishSave(true);
    QTRY_VERIFY(!dlg);

    // Cancel confirms nothing.
    auto *other = new FormDialog(QStringLiteral("T"), QStringLiteral("OK"), &parent);
    // After the click only the spy is read, because the dialog may delete itself when it closes.
    QSignalSpy none(other, &FormDialog::confirmed);
    other->open();
    QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
    QCOMPARE(none.count(), 0);
}

// One very long choice must not stretch the dialog or push its neighbours out of sight. The box
// has to shrink to the viewport and shorten its text instead.
void TstUiPieces::formDialogNeverScrollsSideways()
{
    QWidget parent;
    parent.resize(900, 700);
    parent.show();
    FormDialog dlg(QStringLiteral("Mobilize Worker to Client Site"), QStringLiteral("Confirm Mobilization"), &parent);
    // The dialog lives on the stack, so closing it must not delete it; the same line is needed for
    // each stack dialog in these tests.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    const QString longName = QString(300, u'W');
    // A Choice is the shown text followed by the stored value. The value "0" given as the current
    // one therefore selects the long name.
    QComboBox *worker = dlg.addChoice(QStringLiteral("Select Available Worker *"), {{longName, QStringLiteral("0")}},
                                      QStringLiteral("0"), FormDialog::Width::Full);
    QLineEdit *rate = dlg.addText(QStringLiteral("Agreed Hourly Rate (OMR)"), QStringLiteral("3.50"));
    QLineEdit *ot = dlg.addText(QStringLiteral("Agreed OT Rate (OMR)"), QStringLiteral("4.38"));
    dlg.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY2(dlg.width() < 800, qPrintable(QString::number(dlg.width())));
    // The fields live inside the dialog's scroll area, so what the user can see is judged against
    // its viewport and not against the dialog.
    auto *scroll = dlg.findChild<QScrollArea *>();
    QVERIFY(scroll);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    // Both rates in view, the long name elided with the whole of it in the tooltip.
    QVERIFY(worker->width() <= scroll->viewport()->width());
    // Field rectangles are mapped into viewport coordinates first, because a field's own position
    // is relative to its direct parent. contains() wants the whole rectangle, so a field cut off
    // by one pixel fails.
    const QRect inView = scroll->viewport()->rect();
    QVERIFY(inView.contains(QRect(ot->mapTo(scroll->viewport(), QPoint(0, 0)), ot->size())));
    QVERIFY(inView.contains(QRect(rate->mapTo(scroll->viewport(), QPoint(0, 0)), rate->size())));
    QCOMPARE(worker->toolTip(), longName);
    // addChoice() hands out a plain QComboBox pointer, and shownText() exists on ChoiceBox. The
    // static_cast checks nothing at run time, so it holds only while addChoice() really creates a
    // ChoiceBox. 0x2026 is the ellipsis character.
    QVERIFY(static_cast<ChoiceBox *>(worker)->shownText().endsWith(QChar(0x2026)));
}

// The failure text takes up height inside the dialog. The last field must still be fully in view
// after it appears, without a vertical scroll bar.
void TstUiPieces::formDialogFailureKeepsFieldsInView()
{
    QWidget parent;
    parent.resize(1280, 720);
    parent.show();
    FormDialog dlg(QStringLiteral("Add Manager"), QStringLiteral("Add Manager"), &parent);
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.addText(QStringLiteral("First Name *"));
    dlg.addText(QStringLiteral("Last Name"));
    dlg.addText(QStringLiteral("E-mail *"), {}, FormDialog::Width::Full);
    QLineEdit *last = dlg.addText(QStringLiteral("Password *"), {}, FormDialog::Width::Full);
    dlg.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *scroll = dlg.findChild<QScrollArea *>();
    QVERIFY(scroll);
    // Written as a lambda so that the position is measured afresh on each call; the layout moves
    // between the check before the failure and the repeated checks after it.
    const auto lastInView = [&] {
        return scroll->viewport()->rect().contains(QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size()));
    };
    QVERIFY(lastInView());
    dlg.showFailure(QStringLiteral("The manager was not added: The server answered 409: an account with this e-mail "
                                   "already exists, and this reason is long enough to take two lines."));
    QTRY_VERIFY(lastInView());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
}

// A stored value that is not among the choices must not be lost or swapped for another just
// because the form was opened. Here labels and values differ on purpose for the second trade, to
// show which of the two is matched.
void TstUiPieces::formDialogKeepsUnknownChoice()
{
    FormDialog dlg(QStringLiteral("Edit Worker Profile"), QStringLiteral("Save Worker"));
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    const QList<Choice> trades = {{"Certified Electrician", "Certified Electrician"},
                                              {"General Helper", "General Construction Helper"}};
    // The value "General Construction Helper" matches the second choice, so nothing is added and
    // its label "General Helper" is shown.
    QComboBox *known = dlg.addChoice(QStringLiteral("Trade"), trades, QStringLiteral("General Construction Helper"));
    QCOMPARE(known->count(), 2);
    QCOMPARE(known->currentText(), QStringLiteral("General Helper"));
    QCOMPARE(FormDialog::choiceValue(known, QStringLiteral("x")), QStringLiteral("General Construction Helper"));

    // "General Helper" is a label here, not a value. No value matches it, so it is added as an
    // entry of its own: 2 choices become 3, and reading the box gives the same text back.
    QComboBox *unknown = dlg.addChoice(QStringLiteral("Trade 2"), trades, QStringLiteral("General Helper"));
    QCOMPARE(unknown->count(), 3);
    QCOMPARE(FormDialog::choiceValue(unknown, QStringLiteral("x")), QStringLiteral("General Helper"));

    // Index -1 means nothing is selected, and choiceValue() then returns the fallback it was
    // given. The "x" in the earlier calls was such a fallback and must not show up while something
    // is selected.
    unknown->setCurrentIndex(-1);
    QCOMPARE(FormDialog::choiceValue(unknown, QStringLiteral("General Construction Helper")),
             QStringLiteral("General Construction Helper"));
}

// Fields fill rows from left to right, two to a row. A full-width field takes a row of its own,
// and the next field starts again at the left.
void TstUiPieces::formDialogRowsOfTwo()
{
    FormDialog dlg(QStringLiteral("T"), QStringLiteral("OK"));
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.resize(700, 600);
    QLineEdit *a = dlg.addText(QStringLiteral("Contact Person"));
    QLineEdit *b = dlg.addText(QStringLiteral("Phone / Mobile"));
    QLineEdit *full = dlg.addText(QStringLiteral("Office / Project Address"), {}, FormDialog::Width::Full);
    QLineEdit *c = dlg.addText(QStringLiteral("Payment"), QStringLiteral("Net 30"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Positions are mapped to the dialog because the fields may sit in nested containers, where
    // their own x and y couldn't be compared.
    auto top = [&](QWidget *w) { return w->mapTo(&dlg, QPoint()).y(); };
    auto left = [&](QWidget *w) { return w->mapTo(&dlg, QPoint()).x(); };
    QCOMPARE(top(a), top(b));
    // With the first field at x 20 and 300 wide, the second must start beyond 170, so it can't lie
    // on top of it.
    QVERIFY(left(b) > left(a) + a->width() / 2);
    QVERIFY(top(full) > top(a));
    // With two fields of 300 each, the full one must be wider than 450, more than a single column
    // could give.
    QVERIFY(full->width() > a->width() + b->width() / 2);
    QVERIFY(top(c) > top(full));
    QCOMPARE(left(c), left(a));
    QCOMPARE(c->text(), QStringLiteral("Net 30"));
}

// While busy the button is disabled, shows the circle instead of its caption, and gives its focus
// to no other control. Ending the busy state brings back caption and focus.
void TstUiPieces::busyButtonHidesCaption()
{
    QWidget card;
    auto *back = new QPushButton(QStringLiteral("Back"), &card);
    auto *busyButton = new BusyButton(QStringLiteral("Sign In to Portal"), &card);
    // Qt passes the focus of a widget being disabled to the next one in the tab order. Putting
    // Back right after the button makes that move certain to show up if it isn't prevented.
    QWidget::setTabOrder(busyButton, back);
    BusyButton &button = *busyButton;
    card.show();
    // A widget has focus only in the active window, so every hasFocus() check below depends on
    // this activation.
    QApplication::setActiveWindow(&card);
    QVERIFY(QTest::qWaitForWindowActive(&card));
    button.setFocus();
    QVERIFY(button.hasFocus());
    auto *circle = button.findChild<ProgressCircle *>();
    QVERIFY(circle);
    button.setBusy(true);
    QVERIFY(!back->hasFocus()); // a second Enter must not reach the next control
    QVERIFY(!button.isEnabled());
    QVERIFY(button.text().isEmpty());
    QVERIFY(circle->isVisible());
    button.setBusy(false);
    QVERIFY(button.isEnabled());
    QCOMPARE(button.text(), QStringLiteral("Sign In to Portal"));
    QVERIFY(!circle->isVisible());
    QVERIFY(button.hasFocus());
}

// The page hides its body while loading and shows it again afterwards, without the body being set
// a second time.
void TstUiPieces::modulePageLoading()
{
    ModulePage page(QStringLiteral("Clients"));
    auto *body = new QLabel(QStringLiteral("body"));
    page.setBody(body);
    page.show();
    QVERIFY(body->isVisible());
    page.setLoading(true);
    QVERIFY(page.isLoading());
    QVERIFY(!body->isVisible());
    QVERIFY(page.findChild<ProgressCircle *>()->isVisible());
    page.setLoading(false);
    QVERIFY(body->isVisible());
}

// A load failure is told twice: by a message bar that goes away and by a notice that stays on the
// page. Only a successful load clears the notice; dismissing the bar or pressing retry leaves the
// failure for the next reportLoad() to settle.
void TstUiPieces::modulePageKeepsLoadFailureUntilSuccess()
{
    ModulePage page(QStringLiteral("Clients"));
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    int retried = 0;
    page.setRetry([&] { ++retried; });
    // The fields are the kind, the HTTP status, the detail and the server address. The status is 0
    // because no answer came, and the message puts the address before the detail in brackets.
    const ApiFailure down{ApiFailure::Kind::NoAnswer, 0, QStringLiteral("Connection refused"),
                          QStringLiteral("http://10.0.0.5:8080/")};
    page.reportLoad(down, QStringLiteral("Clients could not be loaded"));
    const QString said =
        QStringLiteral("Clients could not be loaded: The server cannot be reached at http://10.0.0.5:8080/ (Connection refused).");
    QCOMPARE(page.loadNotice(), said);
    // The message bar goes after its 4 s; the notice stays until a load succeeds.
    MessageBar::current(&page)->dismiss();
    QCOMPARE(page.loadNotice(), said);
    // The button only calls the function given to setRetry(); the new load and its report are up
    // to that function.
    page.retryButton()->click();
    QCOMPARE(retried, 1);
    // An empty ApiFailure stands for success here and removes the notice, even though the caption
    // of the failure is passed along.
    page.reportLoad({}, QStringLiteral("Clients could not be loaded"));
    QVERIFY(page.loadNotice().isEmpty());

    page.reportExampleFigures(down);
    QVERIFY2(page.loadNotice().startsWith(QStringLiteral("Example figures \u2014 the server could not be reached: ")),
             qPrintable(page.loadNotice()));
    // An answer with an error status gets a different opening from no answer at all: the server
    // was reached, so the notice speaks of the figures and then gives the status 500.
    page.reportExampleFigures(ApiFailure{ApiFailure::Kind::HttpStatus, 500, {}, {}});
    QCOMPARE(page.loadNotice(),
             QStringLiteral("Example figures \u2014 the agency's figures could not be loaded: The server answered 500."));
}

// The Windows package ships its fonts in <data>/assets/fonts: every font file
// there is added, a damaged one is reported and skipped, other files are left.
void TstUiPieces::shippedFontsAdded()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A real font is needed, since the test counts fonts that Qt accepts. Where this one isn't
    // installed, the test is skipped and not failed.
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (!QFileInfo::exists(font))
        QSKIP("fonts-dejavu-core is not installed");
    QVERIFY(QFile::copy(font, folder.filePath(QStringLiteral("Shipped-Bold.ttf"))));
    QFile damaged(folder.filePath(QStringLiteral("damaged.ttf")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The name ends in .ttf but the content is no font, so the file gets past the choice by name
    // and fails on loading.
    damaged.write("not a font");
    damaged.close();
    QFile notes(folder.filePath(QStringLiteral("LICENSE.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();

    // Has to come before the call that logs the warning. Qt Test also fails the test if the
    // expected message never arrives, so this line checks the report as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged\\.ttf could not be loaded")));
    // The result counts the fonts added: of three files one loads, one is damaged and one is no
    // font file, which leaves 1. A folder that doesn't exist gives 0 and no error.
    QCOMPARE(StartupFonts::addShippedFonts(folder.path()), 1);
    QCOMPARE(StartupFonts::addShippedFonts(folder.filePath(QStringLiteral("absent"))), 0);
    QCOMPARE(StartupFonts::addShippedFonts(QString()), 0);
}

// Q_OBJECT stands in a .cpp file here, so the moc output must be included below, after the class;
// without it the test class would not link.
CREWMARK_TEST_MAIN(TstUiPieces)
#include "tst_ui_pieces.moc"
