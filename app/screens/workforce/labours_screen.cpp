#include "screens/workforce/labours_screen.h"

#include "api/api_service.h"
#include "net/huge_pages.h"
#include "screens/workforce/labours_form.h"
#include "screens/workforce/visa_bands.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/form_dialog.h"
#include "ui/icon_font.h"
#include "ui/page_header.h"
#include "ui/record_table.h"
#include "ui/status_colours.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A loaded list with its search index.
struct IndexedWorkers {
    std::vector<Labour> workers;
    LabourSearchIndex index;
};

} // namespace

std::vector<Column<Labour>> LaboursScreen::columns(Clock clock)
{
    return {
        // Wide enough for six-digit badges ("LB-100000") of a large agency.
        {"Badge No", [](const Labour &w) { return Cell::bold(w.badge_no); }, 130},
        {"Worker Name", [](const Labour &w) { return Cell::twoLines(w.fullName(), w.camp_location); }},
        {"Trade / Craft", [](const Labour &w) { return Cell::plain(w.trade_name); }},
        {"Nationality", [](const Labour &w) { return Cell::plain(w.nationality); }, 120},
        {"Cost / Billing Rate",
         [](const Labour &w) {
             return Cell::plain(formatNumber(w.hourly_cost_rate, 2) + QStringLiteral(" / ")
                                + formatAmount(w.hourly_billing_rate, 2));
         },
         160},
        {"Visa Expiry",
         [clock](const Labour &w) {
             const int days = w.daysUntilVisaExpiry(clock());
             return Cell::coloured(visaCellText(w.visa_expiry, days), visaColourFor(days));
         },
         170},
        {"Status", [](const Labour &w) { return Cell::chip(w.status, StatusColours::workers().chip(w.status)); }, 130},
        {"Actions", [](const Labour &) { return Cell::action("edit", "Edit Profile"); }, 80},
    };
}

LaboursScreen::LaboursScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Workforce & Labour Registry"), QString(), parent),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    QPushButton *add = header()->addAction(QStringLiteral("Add New Labour"), QStringLiteral("person_add"));
    connect(add, &QPushButton::clicked, this, [this] { _openAddLabourDialog(); });

    // The filter row stays while the list loads; only the table gives way to the spinner.
    auto *filterRow = new QWidget(this);
    auto *filters = new QHBoxLayout(filterRow);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(12);
    m_search = new QLineEdit(filterRow);
    m_search->setPlaceholderText(QStringLiteral("Search by badge, worker name, craft, nationality..."));
    m_search->addAction(IconFont::icon(QStringLiteral("search"), AppTheme::current().palette.color(QPalette::PlaceholderText)),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_status = new QComboBox(filterRow);
    m_status->addItem(QStringLiteral("All Statuses"), LaboursFilter::allStatuses);
    m_status->addItem(QStringLiteral("Deployed on Site"), QStringLiteral("Deployed"));
    m_status->addItem(QStringLiteral("Available (Bench)"), QStringLiteral("Available"));
    m_status->addItem(QStringLiteral("On Leave"), QStringLiteral("On Leave"));
    m_status->setMaxVisibleItems(m_status->count());
    m_status->setMinimumWidth(200);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_status);
    setToolbar(filterRow);

    m_model = new RecordTableModel<Labour>(columns([this] { return m_clock(); }), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    m_table->setEmptyText(QStringLiteral("No workers match your filter criteria."));
    setBody(m_table);

    connect(m_table, &RecordTable::actionClicked, this,
            [this](int row, int) { _openAddLabourDialog(m_model->at(row)); });
    connect(m_search, &QLineEdit::textChanged, this, &LaboursScreen::applyFilter);
    connect(m_status, &QComboBox::currentIndexChanged, this, &LaboursScreen::applyFilter);
    connect(m_model, &RecordTableModelBase::countsChanged, this, &LaboursScreen::updateCounts);

    applyFilter();
    setRetry([this] { QCoro::connect(_loadLabours(), this, [] {}); });
    QCoro::connect(_loadLabours(), this, [] {});
}

void LaboursScreen::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_table->viewport()->update();
}

QString LaboursScreen::searchText() const
{
    return m_search->text();
}

QString LaboursScreen::statusFilter() const
{
    return FormDialog::choiceValue(m_status, LaboursFilter::allStatuses);
}

void LaboursScreen::applyFilter()
{
    const LaboursFilter filter(searchText(), statusFilter());
    if (filter.needle().isEmpty() && filter.anyStatus())
        m_model->setFilter({});   // every worker
    else
        m_model->showRows(m_index.matching(filter, m_model->records()));
}

void LaboursScreen::updateCounts()
{
    header()->setSubtitle(QStringLiteral("Tracking %1 of %2 total workers across camps and sites")
                              .arg(m_model->rowCount())
                              .arg(m_model->totalCount()));
}

QCoro::Task<> LaboursScreen::_loadLabours()
{
    const LoadTicket ticket = beginLoad();
    ApiResult<QList<Labour>> workers = co_await ApiService::getLabours();
    if (!ticket)
        co_return;
    // The search index of a large register is built off the UI thread.
    // The future is a named value: with g++ 12, a job lambda built inside the
    // co_await expression itself corrupted the heap.
    // The result is handed over by pointer: awaiting a future gives a copy of
    // its value, which for 100,000 workers would be made on the UI thread.
    QFuture<std::shared_ptr<IndexedWorkers>> indexing = QtConcurrent::run([workers = std::move(workers.value)]() mutable {
        auto out = std::make_shared<IndexedWorkers>();
        out->workers.reserve(size_t(workers.size()));
        net::adviseHugePages(out->workers.data(), size_t(workers.size()) * sizeof(Labour));
        for (Labour &w : workers)
            out->workers.push_back(std::move(w));
        workers = {};
        out->index = LabourSearchIndex(out->workers);
        return out;
    });
    const std::shared_ptr<IndexedWorkers> loaded = co_await indexing;
    if (!ticket)
        co_return;
    m_index = std::move(loaded->index);
    m_model->reset(std::move(loaded->workers));
    applyFilter();
    m_listLoaded = workers.ok();
    reportLoad(workers.failure, QStringLiteral("Workers could not be loaded"));
    endLoad(ticket);
}

QCoro::Task<> LaboursScreen::_saveLabour(Labour worker, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    emit saveStarted(worker);
    const ApiFailure failure = co_await ApiService::saveLabour(worker);
    if (!self)
        co_return;
    settleSave(dialog, failure, QStringLiteral("The worker was not saved"));
    co_await _loadLabours();
}

FormDialog *LaboursScreen::_openAddLabourDialog(std::optional<Labour> worker)
{
    LabourForm start;
    if (worker) {
        start = LabourForm::forEdit(*worker);
    } else {
        QSet<QString> taken;
        if (m_listLoaded) {
            taken.reserve(qsizetype(m_model->records().size()));
            for (const Labour &l : m_model->records())
                taken.insert(l.badge_no.trimmed());
        }
        start = LabourForm::forNew(m_model->totalCount(), taken, m_listLoaded);
    }
    auto *dialog = new FormDialog(worker ? QStringLiteral("Edit Worker Profile") : QStringLiteral("Register New Worker"),
                                  QStringLiteral("Save Worker"), this);
    QLineEdit *badge = dialog->addText(QStringLiteral("Badge / ID No *"), start.badgeNo);
    QComboBox *status = dialog->addChoice(QStringLiteral("Status"), LabourForm::statusChoices(), start.status);
    QLineEdit *first = dialog->addText(LabourForm::firstNameLabel, start.firstName);
    QLineEdit *last = dialog->addText(QStringLiteral("Last Name"), start.lastName);
    QComboBox *trade = dialog->addChoice(QStringLiteral("Trade / Craft *"), LabourForm::tradeChoices(), start.tradeName);
    QLineEdit *nationality = dialog->addText(QStringLiteral("Nationality"), start.nationality);
    QLineEdit *cost = dialog->addText(LabourForm::costRateLabel, start.costRate);
    QLineEdit *billing = dialog->addText(LabourForm::billingRateLabel, start.billingRate);
    QLineEdit *passport = dialog->addText(QStringLiteral("Passport Number"), start.passportNo);
    QLineEdit *visa = dialog->addText(QStringLiteral("Visa Expiry (YYYY-MM-DD)"), start.visaExpiry);
    QLineEdit *camp = dialog->addText(QStringLiteral("Camp Accommodation"), start.campLocation);
    QLineEdit *bankCode = dialog->addText(QStringLiteral("Bank Code (BIC)"), start.bankCode);
    QLineEdit *bankAccount = dialog->addText(QStringLiteral("Salary Account (IBAN)"), start.bankAccount);

    auto current = [=] {
        LabourForm f = start;
        f.badgeNo = badge->text();
        // Nothing chosen (an edited worker stored without one): the stored value,
        // never a value the user did not pick.
        f.status = FormDialog::choiceValue(status, start.status);
        f.firstName = first->text();
        f.lastName = last->text();
        f.tradeName = FormDialog::choiceValue(trade, start.tradeName);
        f.nationality = nationality->text();
        f.costRate = cost->text();
        f.billingRate = billing->text();
        f.passportNo = passport->text();
        f.visaExpiry = visa->text();
        f.campLocation = camp->text();
        f.bankCode = bankCode->text();
        f.bankAccount = bankAccount->text();
        return f;
    };
    dialog->setValidator([=] { return current().problem(); });
    connect(dialog, &FormDialog::confirmed, this, [this, current, dialog] {
        QCoro::connect(_saveLabour(current().toLabour(), dialog), this, [] {});
    });
    dialog->open();
    return dialog;
}
