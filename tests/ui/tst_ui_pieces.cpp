#include "ui/busy_button.h"
#include "ui/form_dialog.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"
#include "ui/progress_circle.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TstUiPieces : public QObject {
    Q_OBJECT
private slots:
    void iconGlyphsByName_data();
    void iconGlyphsByName();
    void messageBarOneAtATime();
    void messageBarGoesAfterFourSeconds();
    void messageBarNeedsAShownAnchor();
    void formDialogValidatesThenClosesBeforeConfirmed();
    void formDialogKeepsUnknownChoice();
    void formDialogRowsOfTwo();
    void busyButtonHidesCaption();
    void modulePageLoading();
};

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
    QCOMPARE(uint(IconFont::codepoint(name)), codepoint);
    QVERIFY(!IconFont::family().isEmpty());
    if (codepoint) {
        // The embedded font really draws it.
        QVERIFY(QFontMetrics(IconFont::font(24)).inFontUcs4(codepoint));
        QVERIFY(!IconFont::icon(name, Qt::white).isNull());
    } else {
        QVERIFY(IconFont::glyph(name).isEmpty());
        QVERIFY(IconFont::icon(name, Qt::white).isNull());
    }
}

void TstUiPieces::messageBarOneAtATime()
{
    QWidget window;
    window.resize(800, 600);
    auto *screen = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPointer<MessageBar> first = MessageBar::show(screen, QStringLiteral("first"));
    QVERIFY(first);
    QPointer<MessageBar> second = MessageBar::show(screen, QStringLiteral("second"), MessageBar::Style::Error);
    QVERIFY(second);
    QVERIFY(!first || first->isHidden());
    QCOMPARE(MessageBar::current(screen), second.data());
    QCOMPARE(second->text(), QStringLiteral("second"));
    QCOMPARE(second->style(), MessageBar::Style::Error);
    // Floating at the bottom of the window, inside it.
    QVERIFY(second->geometry().bottom() < window.height());
    QVERIFY(second->geometry().top() > window.height() / 2);
    QTRY_VERIFY(!first);
}

void TstUiPieces::messageBarGoesAfterFourSeconds()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<MessageBar> bar = MessageBar::show(&window, QStringLiteral("✓ Saved"));
    QVERIFY(bar);
    QTest::qWait(MessageBar::kDurationMs / 2);
    QVERIFY(bar && bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!bar, MessageBar::kDurationMs * 3);
}

void TstUiPieces::messageBarNeedsAShownAnchor()
{
    QWidget window;
    auto *hidden = new QWidget(&window);
    hidden->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!MessageBar::show(hidden, QStringLiteral("nobody sees this")));
    QVERIFY(!MessageBar::current(&window));
}

void TstUiPieces::formDialogValidatesThenClosesBeforeConfirmed()
{
    QWidget parent;
    parent.show();
    QPointer<FormDialog> dlg = new FormDialog(QStringLiteral("Register Hiring Contractor"),
                                              QStringLiteral("Save Contractor"), &parent);
    QLineEdit *name = dlg->addText(QStringLiteral("Company Name *"), {}, FormDialog::Width::Full);
    dlg->setValidator([name] { return !name->text().trimmed().isEmpty(); });
    bool visibleAtConfirm = true;
    QString readAtConfirm;
    connect(dlg, &FormDialog::confirmed, this, [&] {
        visibleAtConfirm = dlg->isVisible();
        readAtConfirm = name->text().trimmed();
    });
    QSignalSpy confirmed(dlg.data(), &FormDialog::confirmed);
    dlg->open();
    QVERIFY(dlg->isVisible());

    name->setText(QStringLiteral("   "));
    QTest::mouseClick(dlg->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed.count(), 0);
    QVERIFY(dlg->isVisible());

    name->setText(QStringLiteral(" Gulf Build LLC "));
    QTest::mouseClick(dlg->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed.count(), 1);
    QVERIFY(!visibleAtConfirm);
    QCOMPARE(readAtConfirm, QStringLiteral("Gulf Build LLC"));
    // Kept, with what was typed, until the screen settles the save: a failed
    // one opens it again as it was, showing why; a completed one deletes it.
    QVERIFY(dlg);
    dlg->finishSave(false, QStringLiteral("The server answered 500."));
    QVERIFY(dlg->isVisible());
    QCOMPARE(name->text(), QStringLiteral(" Gulf Build LLC "));
    QCOMPARE(dlg->failureText(), QStringLiteral("The server answered 500."));
    QTest::mouseClick(dlg->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed.count(), 2);
    QVERIFY(dlg->failureText().isEmpty());
    dlg->finishSave(true);
    QTRY_VERIFY(!dlg);

    // Cancel confirms nothing.
    auto *other = new FormDialog(QStringLiteral("T"), QStringLiteral("OK"), &parent);
    QSignalSpy none(other, &FormDialog::confirmed);
    other->open();
    QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
    QCOMPARE(none.count(), 0);
}

void TstUiPieces::formDialogKeepsUnknownChoice()
{
    FormDialog dlg(QStringLiteral("Edit Worker Profile"), QStringLiteral("Save Worker"));
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    const QList<FormDialog::Choice> trades = {{"Certified Electrician", "Certified Electrician"},
                                              {"General Helper", "General Construction Helper"}};
    QComboBox *known = dlg.addChoice(QStringLiteral("Trade"), trades, QStringLiteral("General Construction Helper"));
    QCOMPARE(known->count(), 2);
    QCOMPARE(known->currentText(), QStringLiteral("General Helper"));
    QCOMPARE(FormDialog::choiceValue(known, QStringLiteral("x")), QStringLiteral("General Construction Helper"));

    QComboBox *unknown = dlg.addChoice(QStringLiteral("Trade 2"), trades, QStringLiteral("General Helper"));
    QCOMPARE(unknown->count(), 3);
    QCOMPARE(FormDialog::choiceValue(unknown, QStringLiteral("x")), QStringLiteral("General Helper"));

    unknown->setCurrentIndex(-1);
    QCOMPARE(FormDialog::choiceValue(unknown, QStringLiteral("General Construction Helper")),
             QStringLiteral("General Construction Helper"));
}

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
    auto top = [&](QWidget *w) { return w->mapTo(&dlg, QPoint()).y(); };
    auto left = [&](QWidget *w) { return w->mapTo(&dlg, QPoint()).x(); };
    QCOMPARE(top(a), top(b));
    QVERIFY(left(b) > left(a) + a->width() / 2);
    QVERIFY(top(full) > top(a));
    QVERIFY(full->width() > a->width() + b->width() / 2);
    QVERIFY(top(c) > top(full));
    QCOMPARE(left(c), left(a));
    QCOMPARE(c->text(), QStringLiteral("Net 30"));
}

void TstUiPieces::busyButtonHidesCaption()
{
    QWidget card;
    auto *back = new QPushButton(QStringLiteral("Back"), &card);
    auto *busyButton = new BusyButton(QStringLiteral("Sign In to Portal"), &card);
    QWidget::setTabOrder(busyButton, back);
    BusyButton &button = *busyButton;
    card.show();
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

QTEST_MAIN(TstUiPieces)
#include "tst_ui_pieces.moc"
