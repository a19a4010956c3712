#include "screens/finance/accounting_screen.h"

#include "screens/finance/accounting_summary.h"
#include "screens/finance/in_turn_load.h"
#include "models/record_fields.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/figure_strip.h"
#include "ui/form_dialog.h"
#include "ui/page_header.h"
#include "ui/record_table.h"
#include "ui/tab_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QString text(const QJsonObject &row, const char *key)
{
    return fields::text(row, key);
}

double number(const QJsonObject &row, const char *key)
{
    return fields::real(row, key, 0);
}

// An amount above 0 in `colour`, otherwise "-".
Cell positiveAmount(double value, const QColor &colour)
{
    return value > 0 ? Cell::coloured(formatAmount(value), colour) : Cell::plain(QStringLiteral("-"));
}

} // namespace

std::vector<Column<AccountingScreen::Row>> AccountingScreen::accountColumns()
{
    return {
        {"Account Code", [](const Row &r) { return Cell::coloured(text(r, "code"), AppTheme::info(), true); }, 120},
        {"Account Title", [](const Row &r) { return Cell::plain(text(r, "name")); }},
        {"Category", [](const Row &r) { return Cell::plain(text(r, "type")); }, 130},
        {"Sub-Type", [](const Row &r) { return Cell::plain(text(r, "subtype")); }, 140},
        {"Current Balance", [](const Row &r) { return Cell::bold(formatAmount(number(r, "current_balance"))); }, 170},
    };
}

std::vector<Column<AccountingScreen::Row>> AccountingScreen::ledgerColumns()
{
    return {
        {"Date", [](const Row &r) { return Cell::plain(text(r, "entry_date")); }, 110},
        {"Voucher / Ref", [](const Row &r) { return Cell::coloured(text(r, "voucher_no"), AppTheme::info()); }, 130},
        {"Account", [](const Row &r) { return Cell::plain(text(r, "account_name")); }},
        {"Description", [](const Row &r) { return Cell::plain(text(r, "description")); }},
        {"Debit (In)", [](const Row &r) { return positiveAmount(number(r, "debit"), AppTheme::good()); }, 140},
        {"Credit (Out)", [](const Row &r) { return positiveAmount(number(r, "credit"), AppTheme::critical()); }, 140},
    };
}

std::vector<Column<AccountingScreen::Row>> AccountingScreen::receiptColumns()
{
    return {
        {"Receipt No", [](const Row &r) { return Cell::coloured(text(r, "receipt_no"), AppTheme::good(), true); }, 150},
        {"Date", [](const Row &r) { return Cell::plain(text(r, "receipt_date")); }, 110},
        {"Client Name", [](const Row &r) { return Cell::bold(text(r, "client_name")); }},
        {"Amount Received",
         [](const Row &r) { return Cell::coloured(formatAmount(number(r, "amount")), AppTheme::good(), true); }, 160},
        {"Payment Method", [](const Row &r) { return Cell::plain(text(r, "payment_method")); }, 140},
        {"Bank Reference", [](const Row &r) { return Cell::plain(text(r, "reference_no")); }, 140},
    };
}

std::vector<Column<AccountingScreen::Row>> AccountingScreen::expenseColumns()
{
    return {
        {"Date", [](const Row &r) { return Cell::plain(text(r, "expense_date")); }, 110},
        {"Category", [](const Row &r) { return Cell::chip(text(r, "category"), AppTheme::warning()); }, 150},
        {"Description", [](const Row &r) { return Cell::plain(text(r, "description")); }},
        {"Amount",
         [](const Row &r) { return Cell::coloured(formatAmount(number(r, "amount")), AppTheme::critical(), true); }, 150},
        {"Payment Method", [](const Row &r) { return Cell::plain(text(r, "payment_method")); }, 140},
        {"Ref No", [](const Row &r) { return Cell::plain(text(r, "reference_no")); }, 130},
    };
}

AccountingScreen::AccountingScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Integrated Accounting & Financials"),
                 QStringLiteral("Complete Double-Entry Ledger, P&L, AR/AP, and Tax compliance — zero external "
                                "accounting software needed."),
                 parent)
{
    QPushButton *expense =
        header()->addAction(QStringLiteral("Post Expense Voucher"), QStringLiteral("arrow_upward"), false);
    QPushButton *receipt =
        header()->addAction(QStringLiteral("Receive Client Payment"), QStringLiteral("arrow_downward"), true);
    connect(expense, &QPushButton::clicked, this, [this] { _openRecordExpenseDialog(); });
    connect(receipt, &QPushButton::clicked, this, [this] { _openRecordReceiptDialog(); });

    m_strip = new FigureStrip(true, this);
    m_strip->setObjectName(QStringLiteral("accountingSummary"));
    // Seven figures share the width: a value font a little smaller than the strip's own.
    m_strip->setStyleSheet(QStringLiteral("QLabel#figureValue { font-size: 14px; font-weight: bold; }"));
    for (const SummaryFigure &f : AccountingSummary::figures())
        m_strip->addFigure(f.caption, QString());
    // The strip never widens the window: a figure too wide for its share is cut
    // at its right edge and shown whole in its tooltip.
    m_strip->layout()->setSpacing(10);
    for (QLabel *label : m_strip->findChildren<QLabel *>()) {
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (label->objectName() == QLatin1String("figureCaption"))
            label->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 11px;"));
    }
    m_figureValues = m_strip->findChildren<QLabel *>(QStringLiteral("figureValue"));
    setFigureStrip(m_strip);

    m_tabs = new TabPage(this);
    const std::vector<Column<Row>> columns[4] = {accountColumns(), ledgerColumns(), receiptColumns(), expenseColumns()};
    const QString titles[4] = {QStringLiteral("Chart of Accounts (COA)"), QStringLiteral("General Ledger Journal"),
                               QStringLiteral("Client Payment Receipts"), QStringLiteral("Operating Expenses")};
    for (int t = 0; t < 4; ++t) {
        m_models[t] = new RecordTableModel<Row>(columns[t], this);
        auto *table = new RecordTable(m_tabs);
        table->setModel(m_models[t]);
        m_tabs->addTab(titles[t], table);
    }
    setBody(m_tabs);
    showData();
    setRetry([this] { QCoro::connect(_loadAllAccountingData(), this, [] {}); });
    QCoro::connect(_loadAllAccountingData(), this, [] {});
}

void AccountingScreen::showData()
{
    const QList<SummaryFigure> &figures = AccountingSummary::figures();
    for (int i = 0; i < figures.size(); ++i)
    {
        const QString value = formatAmount(AccountingSummary::value(m_data.summary, figures[i]));
        m_strip->setValue(i, value);
        if (QLabel *label = m_figureValues.value(i))
            label->setToolTip(figures[i].caption + QStringLiteral(": ") + value);
    }
    m_models[AccountsTab]->reset(m_data.accounts);
    m_models[LedgerTab]->reset(m_data.ledgers);
    m_models[ReceiptsTab]->reset(m_data.receipts);
    m_models[ExpensesTab]->reset(m_data.expenses);
}

QCoro::Task<> AccountingScreen::_loadAllAccountingData()
{
    const LoadTicket ticket = beginLoad();
    // No figure is shown until the load has its answer (the demonstration
    // figures stand only for what the server did not supply).
    m_strip->setVisible(false);
    QStringList paths;
    for (int part = 0; part < AccountingData::kParts; ++part)
        paths.append(AccountingData::path(part));
    const std::optional<QList<RestResult>> answered = co_await InTurnLoad::fetch(paths, ticket);
    if (!answered)
        co_return; // closed, or a newer load has started
    const QList<RestResult> &replies = *answered;
    const int problem = m_data.apply(replies);
    showData();
    if (problem == AccountingData::Summary && m_data.summary.isEmpty()) {
        // The strip shows the fixed example figures: said for as long as they stand.
        reportExampleFigures(InTurnLoad::failureOf(replies.value(problem), InTurnLoad::Shape::Object));
    } else if (problem >= 0) {
        const auto shape = problem == AccountingData::Summary ? InTurnLoad::Shape::Object : InTurnLoad::Shape::Rows;
        reportLoad(InTurnLoad::failureOf(replies.value(problem), shape),
                   QStringLiteral("The accounts could not be loaded in full"));
    } else {
        reportLoad({}, {});
    }
    m_strip->setVisible(true);
    endLoad(ticket);
}

FormDialog *AccountingScreen::_openRecordReceiptDialog()
{
    const ReceiptForm start;
    auto *dialog = new FormDialog(QStringLiteral("Record Client Payment Receipt"),
                                  QStringLiteral("Post Receipt to Ledger"), this);
    dialog->setFixedWidth(440);
    using W = FormDialog::Width;
    QLineEdit *client = dialog->addText(QStringLiteral("Client Name"), start.clientName, W::Full);
    QLineEdit *amount = dialog->addText(ReceiptForm::amountLabel(global::currencyCode), start.amount, W::Full);
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLineEdit *method = dialog->addText(QStringLiteral("Payment Method"), start.paymentMethod, W::Full);
    QLineEdit *reference = dialog->addText(QStringLiteral("Bank Reference / Cheque No"), start.referenceNo, W::Full);
    QLineEdit *notes = dialog->addText(QStringLiteral("Notes"), start.notes, W::Full);
    auto current = [=] {
        ReceiptForm form;
        form.clientName = client->text();
        form.amount = amount->text();
        form.paymentMethod = method->text();
        form.referenceNo = reference->text();
        form.notes = notes->text();
        form.currencyCode = global::currencyCode;
        return form;
    };
    dialog->setValidator([=] { return current().problem(); });
    connect(dialog, &FormDialog::confirmed, this, [=, this] {
        const ReceiptForm form = current();
        QCoro::connect(_post(QStringLiteral("api/accounting/receipts"), form.body(), dialog), this, [] {});
    });
    dialog->open();
    return dialog;
}

FormDialog *AccountingScreen::_openRecordExpenseDialog()
{
    const ExpenseForm start;
    auto *dialog = new FormDialog(QStringLiteral("Record Agency Operating Expense"), QStringLiteral("Post Expense"), this);
    dialog->setFixedWidth(440);
    using W = FormDialog::Width;
    QComboBox *category = dialog->addChoice(QStringLiteral("Expense Category"), ExpenseForm::categories(),
                                            start.category, W::Full);
    QLineEdit *description = dialog->addText(QStringLiteral("Description"), start.description, W::Full);
    QLineEdit *amount = dialog->addText(ExpenseForm::amountLabel(global::currencyCode), start.amount, W::Full);
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLineEdit *reference = dialog->addText(QStringLiteral("Transaction Ref"), start.referenceNo, W::Full);
    auto current = [=] {
        ExpenseForm form;
        form.category = FormDialog::choiceValue(category, ExpenseForm::defaultCategory);
        form.description = description->text();
        form.amount = amount->text();
        form.referenceNo = reference->text();
        form.currencyCode = global::currencyCode;
        return form;
    };
    dialog->setValidator([=] { return current().problem(); });
    connect(dialog, &FormDialog::confirmed, this, [=, this] {
        const ExpenseForm form = current();
        QCoro::connect(_post(QStringLiteral("api/accounting/expenses"), form.body(), dialog), this, [] {});
    });
    dialog->open();
    return dialog;
}

QCoro::Task<> AccountingScreen::_post(QString path, OrderedJsonObject body, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    const RestResult reply = co_await ApiService::postJson(path, body);
    if (!self)
        co_return;
    // Refused or unanswered: the dialog comes back with what was typed and why.
    settleSave(dialog, reply.failure, QStringLiteral("The entry was not posted"));
    emit postFinished(reply.replied, reply.status);
    // Without an answer nothing can have changed; any answer reloads.
    if (reply.replied)
        co_await _loadAllAccountingData();
}
