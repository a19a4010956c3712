// Pure rules of the accounting, CRM and settings screens: the in-turn load rule,
// demonstration figures, the dialogs' numbers and bodies, settings trimming, and
// the tab page and theme tile pieces they are built from.

#include "screens/crm/crm_data.h"
#include "screens/crm/quotation_form.h"
#include "screens/finance/accounting_data.h"
#include "screens/finance/accounting_summary.h"
#include "screens/finance/expense_form.h"
#include "screens/finance/receipt_form.h"
#include "screens/settings/settings_form.h"
#include "screens/settings/theme_tile.h"
#include "session/global.h"
#include "ui/tab_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include "test_program.h"

namespace {

// Plain data classes are tested here without a server or a screen: replies are built by hand as
// RestResult values and handed to apply(), and form fields are set directly before problem() and
// body() are read. ok(), status() and noReply() make the outcomes a load can meet: a 200 with a
// body, a bare HTTP status, and no answer. A form's problem() has to be empty before its body()
// counts as something to send. settingsApplied() writes to the global session and resets it; the
// other tests work on local objects.
RestResult ok(const QByteArray &json)
{
    RestResult r;
    r.replied = true;
    r.status = 200;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    r.jsonOk = error.error == QJsonParseError::NoError;
    // A text that does not parse gives a null document, so json becomes an empty object while
    // jsonOk is false, and the two must be read together. An array keeps its type, so a list and
    // an object can still be told apart.
    r.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    return r;
}

// Makes a server that answers with an error and no body. replied is true here, unlike in
// noReply(), and that difference decides whether a load goes on to the next list or stops.
RestResult status(int code)
{
    RestResult r;
    r.replied = true;
    r.status = code;
    return r;
}

// Sets neither replied nor a status. A load ends at such a result, which is why the tables below
// put it last in their lists of replies.
RestResult noReply()
{
    RestResult r;
    r.error = QStringLiteral("Connection refused");
    return r;
}

QList<QJsonObject> rows(const QByteArray &json)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
        out.append(v.toObject());
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and runs a test once for each row
// added by the slot of the same name with _data. The class has no members, so rows share nothing
// through it.
class TestFinanceLogic : public QObject {
    Q_OBJECT
private slots:
    void accountingApply_data();
    void accountingApply();
    void crmApply_data();
    void crmApply();

    void summaryFigures_data();
    void summaryFigures();

    void receiptBody_data();
    void receiptBody();
    void expenseBody_data();
    void expenseBody();

    void quotationNumbers_data();
    void quotationNumbers();
    void quotationBody();
    void paymentRefusals_data();
    void paymentRefusals();
    void settingsRefused_data();
    void settingsRefused();

    void settingsApplied_data();
    void settingsApplied();

    void tabPageKeepsSelection();
    void themeTileDescription_data();
    void themeTileDescription();
};

// Replies: S summary, A accounts, L ledgers, R receipts, E expenses. Each case
// starts from data holding one old row in every list and {"netProfit": 1}.
void TestFinanceLogic::accountingApply_data()
{
    QTest::addColumn<QList<RestResult>>("replies");
    QTest::addColumn<QString>("replaced"); // S/A/L/R/E replaced, '-' kept as it was
    // The index of the first reply that went wrong, or -1 when none did.
    QTest::addColumn<int>("problem");

    // The new data differs from the old in a way that is easy to measure: netProfit 5 against 1,
    // and two rows against one.
    const RestResult summary = ok(R"({"netProfit": 5})");
    const RestResult list = ok(R"([{"code": "new"}, {"code": "new2"}])");
    QTest::newRow("all five replaced") << QList<RestResult>{summary, list, list, list, list} << "SALRE" << -1;
    // An HTTP error costs just its own part. The summary keeps its old value and is reported as
    // problem 0, while the four lists after it are still taken.
    QTest::newRow("404 summary keeps it, the rest go on")
        << QList<RestResult>{status(404), list, list, list, list} << "-ALRE" << 0;
    QTest::newRow("500 ledgers keeps only them") << QList<RestResult>{summary, list, status(500), list, list} << "SA-RE" << 2;
    // A missing reply ends the load, so expenses stay old although nothing was wrong with them.
    // The list of replies is shorter than five for the same reason.
    QTest::newRow("no reply to receipts stops there")
        << QList<RestResult>{summary, list, list, noReply()} << "SAL--" << 3;
    QTest::newRow("accounts not an array stops there, later 200s unused")
        << QList<RestResult>{summary, ok(R"({"code": 1})"), list, list, list} << "S----" << 1;
    // The shape is checked down to the elements: numbers in an array are no records, so the
    // expenses are not replaced.
    QTest::newRow("an array with a non-object stops there")
        << QList<RestResult>{summary, list, list, list, ok("[1, 2]")} << "SALR-" << 4;
    QTest::newRow("summary an array stops at once") << QList<RestResult>{ok("[]"), list, list, list, list} << "-----" << 0;
    // Two replies go wrong here: accounts at index 1 with a 404, which lets the load go on, and
    // ledgers at index 2 without an answer, which ends it. The problem reported is the first one,
    // not the one that stopped the load.
    QTest::newRow("a 404 before a failure: the 404 is named")
        << QList<RestResult>{summary, status(404), noReply()} << "S----" << 1;
}

void TestFinanceLogic::accountingApply()
{
    QFETCH(QList<RestResult>, replies);
    QFETCH(QString, replaced);
    QFETCH(int, problem);

    const QList<QJsonObject> old = {QJsonObject{{"code", "old"}}};
    AccountingData data;
    data.summary = QJsonObject{{"netProfit", 1}};
    data.accounts = data.ledgers = data.receipts = data.expenses = old;
    QCOMPARE(data.apply(replies), problem);

    QCOMPARE(data.summary.value("netProfit").toInt(), replaced[0] == 'S' ? 5 : 1);
    // The pointers stand in reply order after the summary, so list i belongs to letter i + 1 of
    // replaced: i = 1 is the ledgers, judged by replaced[2].
    const QList<QJsonObject> *lists[4] = {&data.accounts, &data.ledgers, &data.receipts, &data.expenses};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(lists[i]->size(), replaced[i + 1] == '-' ? 1 : 2);
}

// The same rule with two replies, quotations before salespersons. Size 1 means the old row was
// kept and size 2 that the reply was taken: a 404 for the quotations gives 1 and 2 with problem 0,
// while no reply to them gives 1 and 1.
void TestFinanceLogic::crmApply_data()
{
    QTest::addColumn<QList<RestResult>>("replies");
    QTest::addColumn<int>("quotations");
    QTest::addColumn<int>("salespersons");
    QTest::addColumn<int>("problem");

    const RestResult two = ok(R"([{"quote_no": "Q1"}, {"quote_no": "Q2"}])");
    QTest::newRow("both") << QList<RestResult>{two, two} << 2 << 2 << -1;
    QTest::newRow("404 quotations, salespersons still") << QList<RestResult>{status(404), two} << 1 << 2 << 0;
    QTest::newRow("no reply to quotations") << QList<RestResult>{noReply()} << 1 << 1 << 0;
    QTest::newRow("salespersons not an array") << QList<RestResult>{two, ok("{}")} << 2 << 1 << 1;
}

void TestFinanceLogic::crmApply()
{
    QFETCH(QList<RestResult>, replies);
    QFETCH(int, quotations);
    QFETCH(int, salespersons);
    QFETCH(int, problem);

    CrmData data;
    data.quotations = data.salespersons = {QJsonObject{{"name", "old"}}};
    QCOMPARE(data.apply(replies), problem);
    QCOMPARE(data.quotations.size(), quotations);
    QCOMPARE(data.salespersons.size(), salespersons);
}

void TestFinanceLogic::summaryFigures_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QList<double>>("values");

    // The values stand in the order of AccountingSummary::figures(), so a change of order there
    // needs the same change in these lists.
    const QList<double> demo = {12050.0, 3117.2, 1950.0, 6982.8, 48200.0, 12050.0, 573.8};
    QTest::newRow("empty: demonstration figures") << QByteArray("{}") << demo;
    // Figures fall back one by one. A netProfit of 0 is a value and is shown as 0, while the six
    // absent ones take their demonstration figures.
    QTest::newRow("only netProfit 0") << QByteArray(R"({"netProfit": 0})")
                                      << QList<double>{12050.0, 3117.2, 1950.0, 0, 48200.0, 12050.0, 573.8};
    QTest::newRow("null counts as absent") << QByteArray(R"({"totalRevenue": null, "vatPayable": -2.5})")
                                           << QList<double>{12050.0, 3117.2, 1950.0, 6982.8, 48200.0, 12050.0, -2.5};
    // 10 - 20 - 30 would be -40, yet 999 is expected, because netProfit is shown as it was sent.
    // The receivable arrives as the text "7.5" and still counts as a number.
    QTest::newRow("as they come, not derived")
        << QByteArray(R"({"totalRevenue": 10, "directWages": 20, "operatingExpenses": 30, "netProfit": 999,
                         "bankBalance": 1, "accountsReceivable": "7.5", "vatPayable": 0})")
        << QList<double>{10, 20, 30, 999, 1, 7.5, 0};
}

void TestFinanceLogic::summaryFigures()
{
    QFETCH(QByteArray, summary);
    QFETCH(QList<double>, values);
    const QJsonObject object = QJsonDocument::fromJson(summary).object();
    const QList<SummaryFigure> &figures = AccountingSummary::figures();
    // The count is settled first, because the loop uses it to index the expected values.
    QCOMPARE(figures.size(), 7);
    for (int i = 0; i < figures.size(); ++i)
        QCOMPARE(AccountingSummary::value(object, figures[i]), values[i]);
}

// Both rows expect the same bytes, since "1200.00" and "1,200.00" are the number 1200 and JSON
// writes it without decimals. Key order is part of the comparison. A QJsonObject could not keep
// it, as it sorts its keys and would put amount before client_id.
void TestFinanceLogic::receiptBody_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("prefilled")
        << "1200.00"
        << QByteArray(R"({"client_id":1,"client_name":"Galfar Engineering & Contracting","amount":1200,)"
                      R"("payment_method":"Bank Transfer","reference_no":"FT-994812","notes":"Partial payment for Sept timesheets"})");
    QTest::newRow("grouping comma reads as the number it writes")
        << "1,200.00"
        << QByteArray(R"({"client_id":1,"client_name":"Galfar Engineering & Contracting","amount":1200,)"
                      R"("payment_method":"Bank Transfer","reference_no":"FT-994812","notes":"Partial payment for Sept timesheets"})");
}

void TestFinanceLogic::receiptBody()
{
    QFETCH(QString, amount);
    QFETCH(QByteArray, json);
    ReceiptForm form;
    form.amount = amount;
    QVERIFY(form.problem().isEmpty());
    QCOMPARE(form.body().toJson(), json);

    // Texts trimmed, the client id always 1, blanks around the amount ignored.
    form.clientName = QStringLiteral("  Acme  ");
    form.amount = QStringLiteral(" 15.5 ");
    form.notes = QStringLiteral("\tpaid\n");
    const OrderedJsonObject body = form.body();
    QCOMPARE(body.value("client_id").toInt(), 1);
    QCOMPARE(body.value("client_name").toString(), "Acme");
    QCOMPARE(body.value("amount").toDouble(), 15.5);
    QCOMPARE(body.value("notes").toString(), "paid");
    QCOMPARE(ReceiptForm::amountLabel("SAR"), "Amount Received (SAR)");
}

// The message tells apart an empty field, a text that is no number and a number out of range.
// 99,999,999 is read in spite of its commas and fails on the range, which leaves out 0 and
// includes 10,000,000.
void TestFinanceLogic::paymentRefusals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("receiptProblem");   // the expense's is the same with its own label

    QTest::newRow("word") << "abc" << "Amount Received (SAR): \u201Cabc\u201D is not a number.";
    QTest::newRow("empty") << "" << "Amount Received (SAR): enter a number.";
    QTest::newRow("nothing paid") << "0" << "Amount Received (SAR) must be more than 0 and at most 10,000,000.";
    QTest::newRow("beyond any payment") << "99,999,999" << "Amount Received (SAR) must be more than 0 and at most 10,000,000.";
}

void TestFinanceLogic::paymentRefusals()
{
    QFETCH(QString, amount);
    QFETCH(QString, receiptProblem);
    ReceiptForm receipt;
    receipt.currencyCode = QStringLiteral("SAR");
    receipt.amount = amount;
    QCOMPARE(receipt.problem(), receiptProblem);
    ExpenseForm expense;
    expense.currencyCode = QStringLiteral("SAR");
    expense.amount = amount;
    // The messages begin with the field's label, so swapping the label turns the receipt's
    // expected text into the expense's. Both forms must therefore word their refusals alike.
    QCOMPARE(expense.problem(), QString(receiptProblem).replace("Amount Received (SAR)", "Amount (SAR)"));
}

void TestFinanceLogic::expenseBody_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("sent");

    // Every shown text with the value it sends; an empty choice counts as Camp Rent.
    const QStringList shown = {"Camp Rent", "Transport & Bus Fuel", "Visa & Medical Govt Fees", "Safety Shoes & PPE",
                               "Worker Catering / Mess"};
    const QStringList sent = {"Camp Rent", "Transport", "Visa & Medical", "PPE & Safety", "Catering"};
    QCOMPARE(ExpenseForm::categories().size(), shown.size());
    // The label is compared here and the value goes into the row, so both halves of a pair are
    // checked: "Safety Shoes & PPE" must stand at the same place as "PPE & Safety". The order of
    // the categories matters for that.
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(ExpenseForm::categories()[i].label, shown[i]);
        QTest::newRow(qPrintable(shown[i])) << ExpenseForm::categories()[i].value << sent[i];
    }
    QTest::newRow("empty choice") << QString() << "Camp Rent";
}

void TestFinanceLogic::expenseBody()
{
    QFETCH(QString, category);
    QFETCH(QString, sent);
    ExpenseForm form;
    form.category = category;
    form.description = QStringLiteral(" Diesel ");
    form.amount = QStringLiteral(" 1,450.5 ");
    QVERIFY(form.problem().isEmpty());
    const OrderedJsonObject body = form.body();
    // Comparing the keys as a list fixes their order as well as their presence. reference_no was
    // not set above, so the value expected for it below is the one the form starts with.
    QCOMPARE(body.keys(), QStringList({"category", "description", "amount", "reference_no"}));
    QCOMPARE(body.value("category").toString(), sent);
    QCOMPARE(body.value("description").toString(), "Diesel");
    QCOMPARE(body.value("amount").toDouble(), 1450.5);
    QCOMPARE(body.value("reference_no").toString(), "TRX-10293");
}

// An accepted row's estimate is headcount x rate x 624: 10 x 4.50 x 624 = 28080, and 25 x 3.75 x
// 624 = 58500. Refused rows carry zeros that nobody reads, because the test returns after
// comparing the problem.
void TestFinanceLogic::quotationNumbers_data()
{
    QTest::addColumn<QString>("headcount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("headcountSent");
    QTest::addColumn<double>("rateSent");
    QTest::addColumn<double>("estimate");
    QTest::addColumn<QString>("problem");   // empty: sent

    QTest::newRow("defaults") << "10" << "4.50" << 10 << 4.5 << 28080.0 << "";
    QTest::newRow("25 x 3.75") << "25" << "3.75" << 25 << 3.75 << 58500.0 << "";
    QTest::newRow("blanks around") << " 7 " << " 2 " << 7 << 2.0 << 8736.0 << "";
    QTest::newRow("grouped headcount") << "1,000" << "1" << 1000 << 1.0 << 624000.0 << "";
    QTest::newRow("12.5 is not whole") << "12.5" << "4.50" << 0 << 0.0 << 0.0 << "Headcount Needed must be a whole number.";
    QTest::newRow("ten") << "ten" << "4.50" << 0 << 0.0 << 0.0 << "Headcount Needed: \u201Cten\u201D is not a number.";
    // With both fields empty the headcount's message is given, so the headcount is judged before
    // the rate.
    QTest::newRow("both empty") << "" << "" << 0 << 0.0 << 0.0 << "Headcount Needed: enter a number.";
    QTest::newRow("rate abc") << "10" << "abc" << 0 << 0.0 << 0.0 << "Offered Billing Rate (OMR/h): \u201Cabc\u201D is not a number.";
    QTest::newRow("rate beyond an hour's worth")
        << "10" << "99,999,999" << 0 << 0.0 << 0.0 << "Offered Billing Rate (OMR/h) must be from 0 to 1,000.";
}

void TestFinanceLogic::quotationNumbers()
{
    QFETCH(QString, headcount);
    QFETCH(QString, rate);
    QFETCH(int, headcountSent);
    QFETCH(double, rateSent);
    QFETCH(double, estimate);
    QFETCH(QString, problem);
    QuotationForm form;
    // A form without a client reports that first, as quotationBody() shows, and the messages about
    // numbers would not be reached.
    form.client = QStringLiteral("Galfar");
    form.headcount = headcount;
    form.rate = rate;
    QCOMPARE(form.problem(), problem);
    if (!problem.isEmpty())
        return;
    const OrderedJsonObject body = form.body();
    QCOMPARE(body.value("headcount_requested").toInt(), headcountSent);
    // Qt holds a JSON number as a double, so this proves that a number goes out and not the typed
    // text.
    QVERIFY(body.value("headcount_requested").isDouble());
    QCOMPARE(body.value("offered_hourly_rate").toDouble(), rateSent);
    QCOMPARE(body.value("estimated_contract_value").toDouble(), estimate);
}

// Follows one form from empty to ready. A client made of blanks counts as missing, while a trimmed
// "Galfar" is enough, since the other fields have starting values or may go out empty, as
// contact_person does. The phone is sent under the key mobile, trimmed as well.
void TestFinanceLogic::quotationBody()
{
    QuotationForm form;
    QCOMPARE(form.problem(), "Client Contractor is required.");
    form.client = QStringLiteral("   ");
    QVERIFY(!form.canSend());
    form.client = QStringLiteral(" Galfar ");
    form.phone = QStringLiteral(" +968 1 ");
    QVERIFY(form.canSend());
    QCOMPARE(form.body().toJson(),
             QByteArray(R"({"client_name":"Galfar","contact_person":"","mobile":"+968 1",)"
                        R"("trade_requested":"Certified Electricians","headcount_requested":10,"offered_hourly_rate":4.5,)"
                        R"("estimated_contract_value":28080,"salesperson_name":"Fahad Al-Qurmazi"})"));
    QCOMPARE(QuotationForm::rateLabel("OMR"), "Offered Billing Rate (OMR/h)");
}

// The stored address ends with one slash whether or not it was typed with one.
void TestFinanceLogic::settingsApplied_data()
{
    QTest::addColumn<QString>("typedServer");
    QTest::addColumn<QString>("storedServer");

    QTest::newRow("as typed") << "https://erp.example.om/" << "https://erp.example.om/";
    QTest::newRow("blanks trimmed") << "  http://10.0.0.5:8470/ \n" << "http://10.0.0.5:8470/";
    QTest::newRow("closing slash added") << "http://10.0.0.5:8470" << "http://10.0.0.5:8470/";
}

// Server and currency are judged apart, so a bad value in one leaves the message of the other
// empty.
void TestFinanceLogic::settingsRefused_data()
{
    QTest::addColumn<QString>("typedServer");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("serverProblem");
    QTest::addColumn<QString>("currencyProblem");

    // Both the missing scheme and the inner blank would refuse this address; the blank is the one
    // named.
    QTest::newRow("no scheme, a blank") << "htp//wrong server" << "OMR" << "An address holds no blanks." << "";
    QTest::newRow("misspelt scheme") << "htp://erp.example.om" << "OMR"
                                     << "The address must begin with http:// or https://." << "";
    QTest::newRow("no scheme") << "erp.example.om" << "OMR" << "The address must begin with http:// or https://." << "";
    QTest::newRow("no host") << "http://" << "OMR" << "The address names no server after http:// or https://." << "";
    QTest::newRow("query") << "http://erp.example.om/?x=1" << "OMR" << "The address must not hold \"?\" or \"#\"." << "";
    // Outer blanks go before the check, so this is an empty address and not one that holds blanks.
    QTest::newRow("empty") << "  " << "OMR" << "Enter the server's address, e.g. http://192.168.1.10:8080/." << "";
    QTest::newRow("empty currency") << "http://10.0.0.5:8470" << "  " << "" << "Enter a currency code, e.g. OMR.";
}

void TestFinanceLogic::settingsRefused()
{
    QFETCH(QString, typedServer);
    QFETCH(QString, currency);
    QFETCH(QString, serverProblem);
    QFETCH(QString, currencyProblem);
    SettingsForm form;
    form.serverUrl = typedServer;
    form.currency = currency;
    const SettingsForm::Problems problems = form.problems();
    QCOMPARE(problems.serverUrl, serverProblem);
    QCOMPARE(problems.currency, currencyProblem);
    QVERIFY(problems.any());
}

// The session is shared by the whole program, so it is reset before the form is read, which gives
// known values such as OMR. A failed comparison returns before the reset at the end, so the one at
// the start is needed too.
void TestFinanceLogic::settingsApplied()
{
    QFETCH(QString, typedServer);
    QFETCH(QString, storedServer);
    global::resetSessionToInitial();
    SettingsForm form = SettingsForm::fromSession();
    QCOMPARE(form.currency, "OMR");
    form.businessName = QStringLiteral("  Acme Manpower LLC ");
    form.currency = QStringLiteral(" SAR");
    form.accessCode = QStringLiteral(" 9911 ");
    form.serverUrl = typedServer;
    form.applyToSession();
    QCOMPARE(global::userCompany, "Acme Manpower LLC");
    QCOMPARE(global::currencyCode, "SAR");
    QCOMPARE(global::accessCode, "9911");
    QCOMPARE(global::serverUrl, storedServer);
    global::resetSessionToInitial();
}

void TestFinanceLogic::tabPageKeepsSelection()
{
    TabPage page;
    auto *first = new QLabel("one");
    auto *second = new QLabel("two");
    QCOMPARE(page.addTab("Manpower Requisitions & Quotation Pipeline", first), 0);
    QCOMPARE(page.addTab("Sales Team & Commission Leaderboard", second), 1);
    // The first tab added becomes the current one without a call.
    QCOMPARE(page.currentIndex(), 0);
    QCOMPARE(page.currentView(), first);
    // "&" shows as written, not as a shortcut mark.
    QCOMPARE(page.tabText(0), "Manpower Requisitions & Quotation Pipeline");
    // A tab bar takes a single "&" as the mark of a shortcut key, so the bar holds it doubled
    // while tabText() gives back the plain title.
    QCOMPARE(page.tabBar()->tabText(0), "Manpower Requisitions && Quotation Pipeline");

    QSignalSpy changed(&page, &TabPage::currentChanged);
    page.tabBar()->setCurrentIndex(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page.currentView(), second);
    // A view refilled in place keeps the selection.
    second->setText("two, reloaded");
    QCOMPARE(page.currentIndex(), 1);
    QCOMPARE(page.view(1), second);
}

// A description gets two lines at most. What does not fit on them is cut, and the third row is
// long enough for that.
void TestFinanceLogic::themeTileDescription_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");

    QTest::newRow("short: one line") << "Daylight Mode" << 1 << false;
    QTest::newRow("two lines") << "Default Theme • Deep Navy Blue, Slate Card" << 2 << false;
    QTest::newRow("long: cut on the second line")
        << "Default Theme • Deep Navy Blue, Slate Card, Vibrant Orange & Crisp White with a great deal more text after it" << 2
        << true;
}

void TestFinanceLogic::themeTileDescription()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    QFont font;
    // A size in pixels does not vary with the screen's resolution setting as a point size would.
    // The row texts suit this size and the tile's width less 24, so changing either may move a
    // text to another number of lines.
    font.setPixelSize(12);
    const int width = ThemeTile::kWidth - 24;
    const QStringList shown = ThemeTile::descriptionLines(text, font, width);
    QCOMPARE(shown.size(), lines);
    for (const QString &line : shown)
        QVERIFY(QFontMetrics(font).horizontalAdvance(line) <= width);
    // The comparison works both ways: a cut text must end with an ellipsis and a whole one must
    // not.
    QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
}

CREWMARK_TEST_MAIN(TestFinanceLogic)
#include "tst_finance_logic.moc"
