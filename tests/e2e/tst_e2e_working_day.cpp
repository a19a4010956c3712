// An agency's working day from sign-in to sign-out, through the real root and
// its screens offscreen, against a real crewmark-server with the demo agency.

#include "session/global.h"
#include "root/navigator.h"
#include "root/varnel_labour_app.h"
#include "screens/crm/crm_screen.h"
#include "screens/finance/accounting_screen.h"
#include "screens/operations/deployments_screen.h"
#include "screens/operations/invoice_preview_dialog.h"
#include "screens/operations/invoices_screen.h"
#include "screens/operations/payroll_screen.h"
#include "screens/operations/timesheets_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/shell/main_shell.h"
#include "screens/settings/theme_tile.h"
#include "screens/signin/login_screen.h"
#include "screens/signin/registration_screen.h"
#include "screens/workforce/clients_screen.h"
#include "screens/workforce/dashboard_alerts_model.h"
#include "screens/workforce/dashboard_screen.h"
#include "screens/workforce/labours_screen.h"
#include "screens/workforce/visaradar_screen.h"
#include "server_process.h"
#include "theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/figure_strip.h"
#include "ui/form_dialog.h"
#include "ui/message_bar.h"
#include "ui/record_table.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include "test_program.h"

namespace {

constexpr int kWaitMs = 60000;
const QString kDemoEmail = QStringLiteral("demo@varnel-crewmark.om");
const QString kDemoPassword = QStringLiteral("crewmark-demo");
const QString kGalfar = QStringLiteral("Galfar Engineering & Contracting");

// Whether any cell of `model` shows `text` (DisplayRole).
bool shows(const QAbstractItemModel *model, const QString &text)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->index(r, c).data(Qt::DisplayRole).toString().contains(text))
                return true;
        }
    }
    return false;
}

template <class T>
T *field(QWidget *dialog, const QString &label)
{
    for (T *w : dialog->findChildren<T *>()) {
        if (w->accessibleName() == label)
            return w;
    }
    return nullptr;
}

QString message(const QWidget *w)
{
    const MessageBar *bar = MessageBar::current(w);
    return bar ? bar->text() : QString();
}

// Whether the message bar over `w` tells of a failure (confirmations begin with "✓ ").
bool failed(const QWidget *w)
{
    const QString text = message(w);
    return !text.isEmpty() && !text.startsWith(QStringLiteral("✓ "));
}

} // namespace

class TestWorkingDay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeDay();

private:
    template <class Screen>
    Screen *open(ModuleId id);
    MainShell *shell() const { return qobject_cast<MainShell *>(m_root->navigator()->top()); }

    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<QWidget> m_window;
    VarnelLabourApp *m_root = nullptr;
};

void TestWorkingDay::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    global::resetSessionToInitial();
    global::serverUrl = m_server->baseUrl();
}

void TestWorkingDay::cleanupTestCase()
{
    m_window.reset();
    m_server.reset();
}

template <class Screen>
Screen *TestWorkingDay::open(ModuleId id)
{
    MainShell *s = shell();
    if (!s)
        return nullptr;
    s->select(id);
    auto *screen = qobject_cast<Screen *>(s->currentModuleScreen());
    if (screen && !QTest::qWaitFor([screen] { return screen->isVisible(); }, kWaitMs))
        return nullptr;
    return screen;
}

void TestWorkingDay::wholeDay()
{
    m_window = std::make_unique<QWidget>();
    m_root = new VarnelLabourApp(m_window.get());
    m_window->resize(1280, 720);
    m_root->resize(1280, 720);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // Sign in with the demo account.
    auto *login = qobject_cast<LoginScreen *>(m_root->navigator()->top());
    QVERIFY(login);
    login->emailField()->setText(kDemoEmail);
    login->passwordField()->setText(kDemoPassword);
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shell(), kWaitMs);
    QCOMPARE(global::dataId, QStringLiteral("cmdemo_"));
    QVERIFY(shell()->isWideLayout());

    // Every module, from the shell's module table, shows the demo agency.
    {
        auto *dashboard = open<DashboardScreen>(ModuleId::Dashboard);
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->isLoading() && dashboard->figures().has_value(), kWaitMs);
        QVERIFY(dashboard->alerts()->rowCount() > 0);
    }
    {
        auto *crm = open<CrmScreen>(ModuleId::Crm);
        QVERIFY(crm);
        QTRY_VERIFY_WITH_TIMEOUT(!crm->isLoading(), kWaitMs);
        QVERIFY(shows(crm->model(CrmScreen::QuotationsTab), kGalfar));
        QVERIFY(shows(crm->model(CrmScreen::SalesTeamTab), QStringLiteral("Fahad Al-Qurmazi")));
    }
    int workersBefore = 0;
    {
        auto *labours = open<LaboursScreen>(ModuleId::Workforce);
        QVERIFY(labours);
        QTRY_VERIFY_WITH_TIMEOUT(!labours->isLoading(), kWaitMs);
        workersBefore = labours->model()->rowCount();
        QVERIFY(workersBefore > 0);
        QVERIFY(shows(labours->model(), QStringLiteral("Hasib")));
    }
    int clientsBefore = 0;
    {
        auto *clients = open<ClientsScreen>(ModuleId::Clients);
        QVERIFY(clients);
        QTRY_VERIFY_WITH_TIMEOUT(!clients->isLoading(), kWaitMs);
        clientsBefore = clients->model()->rowCount();
        QVERIFY(shows(clients->model(), kGalfar));
    }
    {
        auto *deployments = open<DeploymentsScreen>(ModuleId::Deployments);
        QVERIFY(deployments);
        QTRY_VERIFY_WITH_TIMEOUT(!deployments->isLoading(), kWaitMs);
        QVERIFY(deployments->model()->rowCount() > 0);
        QVERIFY(!deployments->bench().isEmpty());
    }
    {
        auto *timesheets = open<TimesheetsScreen>(ModuleId::Timesheets);
        QVERIFY(timesheets);
        QTRY_VERIFY_WITH_TIMEOUT(!timesheets->isLoading(), kWaitMs);
        QVERIFY(timesheets->model()->rowCount() > 0);
        QVERIFY(timesheets->figureStrip()->value(2).endsWith(QStringLiteral(" OMR")));
        QVERIFY(timesheets->figureStrip()->value(2) != QStringLiteral("0.00 OMR"));
    }
    {
        auto *invoices = open<InvoicesScreen>(ModuleId::Invoices);
        QVERIFY(invoices);
        QTRY_VERIFY_WITH_TIMEOUT(!invoices->isLoading(), kWaitMs);
        QVERIFY(invoices->model()->rowCount() > 0);
        QVERIFY(invoices->figureStrip()->value(0) != QStringLiteral("0.00 OMR"));
        // The preview of the first invoice.
        emit invoices->table()->actionClicked(0, InvoicesScreen::ActionsColumn);
        auto *preview = invoices->findChild<InvoicePreviewDialog *>();
        QVERIFY(preview);
        QTRY_VERIFY(preview->isVisible());
        const QStringList texts = preview->texts();
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.first(), QStringLiteral("Tax Invoice: ") + invoices->model()->at(0).invoice_no);
        preview->closeButton()->click();
        QTRY_VERIFY(invoices->findChildren<InvoicePreviewDialog *>().isEmpty());
    }
    {
        auto *payroll = open<PayrollScreen>(ModuleId::Payroll);
        QVERIFY(payroll);
        QTRY_VERIFY_WITH_TIMEOUT(!payroll->isLoading(), kWaitMs);
        QVERIFY(payroll->model()->rowCount() > 0);
        QCOMPARE(payroll->figureStrip()->value(0), PayrollScreen::kPayPeriod);
        QVERIFY(payroll->figureStrip()->value(1) != QStringLiteral("0.00 OMR"));
    }
    {
        auto *accounting = open<AccountingScreen>(ModuleId::Accounting);
        QVERIFY(accounting);
        QTRY_VERIFY_WITH_TIMEOUT(!accounting->isLoading(), kWaitMs);
        QVERIFY(accounting->model(AccountingScreen::AccountsTab)->rowCount() > 0);
        QVERIFY(accounting->model(AccountingScreen::LedgerTab)->rowCount() > 0);
    }
    {
        auto *radar = open<VisaRadarScreen>(ModuleId::VisaRadar);
        QVERIFY(radar);
        QTRY_VERIFY_WITH_TIMEOUT(!radar->isLoading(), kWaitMs);
        QVERIFY(radar->model()->rowCount() > 0);
    }
    {
        auto *settings = open<SettingsScreen>(ModuleId::Settings);
        QVERIFY(settings);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->businessNameField()->text().isEmpty(), kWaitMs);
        QCOMPARE(settings->currencyField()->text(), QStringLiteral("OMR"));
    }

    // A new worker, then an edit of that worker.
    {
        auto *labours = open<LaboursScreen>(ModuleId::Workforce);
        QVERIFY(labours);
        QTRY_VERIFY_WITH_TIMEOUT(!labours->isLoading() && labours->model()->rowCount() == workersBefore, kWaitMs);
        FormDialog *dialog = labours->_openAddLabourDialog();
        QVERIFY(dialog);
        field<QLineEdit>(dialog, QStringLiteral("Badge / ID No *"))->setText(QStringLiteral("LB-E2E1"));
        field<QLineEdit>(dialog, QStringLiteral("First Name *"))->setText(QStringLiteral("Imran"));
        field<QLineEdit>(dialog, QStringLiteral("Last Name"))->setText(QStringLiteral("Saleem"));
        auto *trade = field<QComboBox>(dialog, QStringLiteral("Trade / Craft *"));
        QVERIFY(trade && trade->count() > 0);
        if (trade->currentIndex() < 0)
            trade->setCurrentIndex(0);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!labours->isLoading() && labours->model()->rowCount() == workersBefore + 1, kWaitMs);
        QVERIFY(shows(labours->model(), QStringLiteral("LB-E2E1")));

        int row = -1;
        for (int r = 0; r < labours->model()->rowCount(); ++r) {
            if (labours->model()->at(r).badge_no == QStringLiteral("LB-E2E1"))
                row = r;
        }
        QVERIFY(row >= 0);
        dialog = labours->_openAddLabourDialog(labours->model()->at(row));
        field<QLineEdit>(dialog, QStringLiteral("Last Name"))->setText(QStringLiteral("Saleem-Khan"));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!labours->isLoading() && shows(labours->model(), QStringLiteral("Saleem-Khan")), kWaitMs);
        QCOMPARE(labours->model()->rowCount(), workersBefore + 1);
    }

    // A new client.
    {
        auto *clients = open<ClientsScreen>(ModuleId::Clients);
        QVERIFY(clients);
        QTRY_VERIFY_WITH_TIMEOUT(!clients->isLoading() && clients->model()->rowCount() == clientsBefore, kWaitMs);
        FormDialog *dialog = clients->_openAddClientDialog();
        field<QLineEdit>(dialog, QStringLiteral("Company Name *"))->setText(QStringLiteral("Sohar Steel Works LLC"));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!clients->isLoading() && clients->model()->rowCount() == clientsBefore + 1, kWaitMs);
        QVERIFY(shows(clients->model(), QStringLiteral("Sohar Steel Works LLC")));
    }

    // A bench worker goes to a site and leaves the bench.
    {
        auto *deployments = open<DeploymentsScreen>(ModuleId::Deployments);
        QVERIFY(deployments);
        QTRY_VERIFY_WITH_TIMEOUT(!deployments->isLoading(), kWaitMs);
        const int benchBefore = deployments->bench().size();
        const int deployedBefore = deployments->model()->rowCount();
        QVERIFY(benchBefore > 0);
        FormDialog *dialog = deployments->_openMobilizeDialog();
        QVERIFY(dialog);
        auto *workers = field<QComboBox>(dialog, QStringLiteral("Select Available Worker *"));
        auto *clients = field<QComboBox>(dialog, QStringLiteral("Hiring Client Contractor *"));
        QVERIFY(workers && clients);
        workers->setCurrentIndex(0);
        clients->setCurrentIndex(0);
        const QString chosen = workers->currentText();
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!deployments->isLoading() && deployments->bench().size() == benchBefore - 1, kWaitMs);
        QCOMPARE(deployments->model()->rowCount(), deployedBefore + 1);
        for (const Labour &l : deployments->bench())
            QVERIFY2(!chosen.contains(l.badge_no), qPrintable(chosen));
    }

    // A receipt: in the receipts and in the ledger, and the bank figure moves.
    {
        auto *accounting = open<AccountingScreen>(ModuleId::Accounting);
        QVERIFY(accounting);
        QTRY_VERIFY_WITH_TIMEOUT(!accounting->isLoading(), kWaitMs);
        auto *receipts = accounting->model(AccountingScreen::ReceiptsTab);
        auto *ledger = accounting->model(AccountingScreen::LedgerTab);
        const int receiptsBefore = receipts->rowCount();
        const int ledgerBefore = ledger->rowCount();
        const QString bankBefore = accounting->summaryStrip()->value(4);
        FormDialog *dialog = accounting->_openRecordReceiptDialog();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!accounting->isLoading() && receipts->rowCount() == receiptsBefore + 1, kWaitMs);
        QCOMPARE(ledger->rowCount(), ledgerBefore + 2);
        QVERIFY(accounting->summaryStrip()->value(4) != bankBefore);

        // An expense, the same way.
        const int expensesBefore = accounting->model(AccountingScreen::ExpensesTab)->rowCount();
        dialog = accounting->_openRecordExpenseDialog();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!accounting->isLoading()
                                     && accounting->model(AccountingScreen::ExpensesTab)->rowCount() == expensesBefore + 1,
                                 kWaitMs);
        QCOMPARE(accounting->model(AccountingScreen::LedgerTab)->rowCount(), ledgerBefore + 4);
    }

    // A quotation sent shows in the pipeline.
    {
        auto *crm = open<CrmScreen>(ModuleId::Crm);
        QVERIFY(crm);
        QTRY_VERIFY_WITH_TIMEOUT(!crm->isLoading(), kWaitMs);
        auto *quotes = crm->model(CrmScreen::QuotationsTab);
        const int before = quotes->rowCount();
        FormDialog *dialog = crm->_openCreateQuoteDialog();
        field<QLineEdit>(dialog, QStringLiteral("Client Contractor *"))->setText(QStringLiteral("Sohar Port Works"));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!crm->isLoading() && quotes->rowCount() == before + 1, kWaitMs);
        QVERIFY(shows(quotes, QStringLiteral("Sohar Port Works")));
    }

    // The currency changes in settings, and the screens use it.
    {
        auto *settings = open<SettingsScreen>(ModuleId::Settings);
        QVERIFY(settings);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->businessNameField()->text().isEmpty(), kWaitMs);
        settings->currencyField()->setText(QStringLiteral("SAR"));
        settings->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(settings), QStringLiteral("✓ Settings saved successfully."), kWaitMs);
        QCOMPARE(global::currencyCode, QStringLiteral("SAR"));
        auto *invoices = open<InvoicesScreen>(ModuleId::Invoices);
        QVERIFY(invoices);
        QTRY_VERIFY_WITH_TIMEOUT(!invoices->isLoading() && invoices->model()->rowCount() > 0, kWaitMs);
        QVERIFY2(invoices->figureStrip()->value(0).endsWith(QStringLiteral(" SAR")),
                 qPrintable(invoices->figureStrip()->value(0)));
    }

    // The light theme from its tile in settings: the whole window takes its colours.
    {
        auto *settings = open<SettingsScreen>(ModuleId::Settings);
        QVERIFY(settings);
        ThemeTile *light = nullptr;
        for (ThemeTile *tile : settings->themeTiles()) {
            if (tile->index() == 8)
                light = tile;
        }
        QVERIFY(light);
        QVERIFY(!light->isCurrent());
        QTest::mouseClick(light, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::palette().color(QPalette::Window), QColor(0xF1, 0xF5, 0xF9), kWaitMs);
        QCOMPARE(global::themeNotifier.value(), 8);
        QVERIFY(!AppTheme::current().isDark);
        QTRY_VERIFY(light->isCurrent());
    }

    // Sign out: back to the login screen.
    shell()->_onMenuChoice(QStringLiteral("logout"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(m_root->navigator()->top()), kWaitMs);

    // A new company with the setup passcode lands in a shell of its own, empty.
    {
        auto *login = qobject_cast<LoginScreen *>(m_root->navigator()->top());
        auto *create = login->findChild<QPushButton *>(QStringLiteral("createCompanyLink"));
        QVERIFY(create);
        QTest::mouseClick(create, Qt::LeftButton);
        auto *registration = qobject_cast<RegistrationScreen *>(m_root->navigator()->top());
        QVERIFY(registration);
        registration->firstNameField()->setText(QStringLiteral("Salim"));
        registration->lastNameField()->setText(QStringLiteral("Al-Harthy"));
        registration->companyField()->setText(QStringLiteral("Batinah Manpower Services"));
        registration->emailField()->setText(QStringLiteral("salim@batinah-manpower.om"));
        registration->passwordField()->setText(QStringLiteral("batinah-2026"));
        registration->passcodeField()->setText(QStringLiteral("7342"));
        QTest::mouseClick(registration->createButton(), Qt::LeftButton);
        // The screen goes with the registration; until then it may say why not.
        QPointer<RegistrationScreen> shown(registration);
        QTRY_VERIFY2_WITH_TIMEOUT(shell(), qPrintable(shown ? message(shown) : QString()), kWaitMs);
        QCOMPARE(m_root->navigator()->depth(), 1);
        QVERIFY(global::dataId.startsWith(QStringLiteral("cm")));
        QVERIFY(global::dataId != QStringLiteral("cmdemo_"));
        QCOMPARE(global::userCompany, QStringLiteral("Batinah Manpower Services"));

        auto *labours = open<LaboursScreen>(ModuleId::Workforce);
        QVERIFY(labours);
        QTRY_VERIFY_WITH_TIMEOUT(!labours->isLoading(), kWaitMs);
        QCOMPARE(labours->model()->rowCount(), 0);
        QVERIFY2(!failed(labours), qPrintable(message(labours)));
        auto *clients = open<ClientsScreen>(ModuleId::Clients);
        QVERIFY(clients);
        QTRY_VERIFY_WITH_TIMEOUT(!clients->isLoading(), kWaitMs);
        QCOMPARE(clients->model()->rowCount(), 0);
        QVERIFY2(!failed(clients), qPrintable(message(clients)));
    }
}

static int runTests(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestWorkingDay test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_e2e_working_day.moc"
