#include "demo/demo_data.h"

#include "repo/chart_of_accounts.h"
#include "repo/company_repository.h"
#include "repo/crm_repository.h"
#include "repo/deployment_repository.h"
#include "repo/invoice_repository.h"
#include "repo/ledger_repository.h"
#include "repo/record_schema.h"
#include "repo/record_table.h"
#include "repo/timesheet_repository.h"
#include "repo/user_repository.h"
#include "service/accounting_service.h"
#include "service/crm_service.h"
#include "service/password_hasher.h"
#include "service/payroll_service.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/transaction.h"

#include <QDate>
#include <QJsonObject>

#include <map>
#include <vector>

namespace DemoData {

namespace {

struct DemoClient {
    const char *name, *code, *contact, *email, *phone, *cr, *address, *city, *terms;
    double creditLimit;
};

const DemoClient clients[] = {
    {"Galfar Engineering & Contracting", "CL-001", "Rajesh Menon", "accounts@galfar-demo.om", "+968 2459 1000",
     "CR-1012345", "Way 3109, Al Khuwair, Muscat", "Muscat", "Net 30", 50000},
    {"Al Hadeed Steel Structures LLC", "CL-002", "Saif Al-Rawahi", "finance@alhadeed-demo.om", "+968 2686 4410",
     "CR-1187720", "Sohar Industrial Estate, Phase 3", "Sohar", "Net 45", 30000},
    {"Muscat Marine Works SAOC", "CL-003", "Tariq Al-Lawati", "ap@muscatmarine-demo.om", "+968 2471 8820",
     "CR-1066031", "Port Sultan Qaboos Road, Muttrah", "Muscat", "Net 15", 20000},
    {"Duqm Projects Contracting LLC", "CL-004", "Imran Sheikh", "payables@duqmprojects-demo.om", "+968 2550 7300",
     "CR-1240968", "Duqm Special Economic Zone, Block 12", "Duqm", "Net 30", 40000},
};

struct DemoSite {
    int no;
    const char *name, *location;
};

const DemoSite sites[] = {
    {2, "Duqm Refinery - Package 2", "Duqm"},
    {3, "Sohar Port Expansion - Berth 4", "Sohar"},
    {4, "Muscat Hills Residential Towers", "Muscat"},
    {5, "Sur LNG Maintenance Yard", "Sur"},
};

struct DemoWorker {
    const char *first, *last, *nationality, *trade, *skill, *status;
    int visaDays;
    double cost, billing;
    const char *camp;
    int client; // index into clients when deployed, else -1
    int site;   // site number when deployed
    const char *shift;
};

const DemoWorker workers[] = {
    {"Hasib", "Morshed", "Bangladesh", "Certified Electrician", "Skilled", "Deployed", 240, 2.10, 4.50, "Camp Al-Mabeela", 0, 4, "Day Shift"},
    {"Ramesh", "Pillai", "India", "Structural Welder (6G)", "Skilled", "Deployed", 410, 2.40, 5.25, "Camp Al-Mabeela", 1, 3, "Day Shift"},
    {"Arjun", "Thapa", "Nepal", "Finishing Carpenter", "Skilled", "Deployed", 47, 1.90, 4.00, "Sohar Industrial Camp", 1, 3, "Day Shift"},
    {"Nabil", "Qadri", "Pakistan", "Mason / Plasterer", "Semi-Skilled", "Available", 28, 1.70, 3.50, "Camp Al-Mabeela", -1, 0, ""},
    {"Sunil", "Perera", "Sri Lanka", "Steel Fixer", "Skilled", "Deployed", 180, 1.80, 3.75, "Duqm Workers Village", 3, 2, "Extended 10h Shift"},
    {"Mohammed", "Rafiq", "Bangladesh", "General Construction Helper", "Unskilled", "Deployed", 320, 1.40, 3.00, "Camp Al-Mabeela", 0, 4, "Day Shift"},
    {"Yusuf", "Talib", "Egypt", "General Construction Helper", "Unskilled", "Available", 55, 1.40, 3.00, "Camp Al-Mabeela", -1, 0, ""},
    {"Manoj", "Kumar", "India", "Heavy Equipment Operator", "Skilled", "Deployed", 505, 2.60, 5.50, "Duqm Workers Village", 3, 2, "Day Shift"},
    {"Jose", "Santos", "Philippines", "HVAC Technician", "Skilled", "Deployed", 12, 2.30, 4.75, "Camp Al-Mabeela", 2, 5, "Night Shift"},
    {"Bikash", "Gurung", "Nepal", "Steel Fixer", "Semi-Skilled", "On Leave", 95, 1.70, 3.50, "Duqm Workers Village", -1, 0, ""},
    {"Imtiaz", "Ahmed", "Pakistan", "Structural Welder (6G)", "Skilled", "Deployed", 150, 2.40, 5.25, "Sohar Industrial Camp", 1, 3, "Night Shift"},
    {"Rajan", "Nair", "India", "Certified Electrician", "Skilled", "Available", 640, 2.10, 4.50, "Camp Al-Mabeela", -1, 0, ""},
    {"Kamal", "Hossain", "Bangladesh", "Mason / Plasterer", "Skilled", "Deployed", -10, 1.80, 3.75, "Duqm Workers Village", 3, 2, "Day Shift"},
    {"Anil", "Shrestha", "Nepal", "General Construction Helper", "Unskilled", "Available", 210, 1.40, 3.00, "Camp Al-Mabeela", -1, 0, ""},
    {"Tharindu", "Silva", "Sri Lanka", "Finishing Carpenter", "Skilled", "Deployed", 365, 1.90, 4.00, "Camp Al-Mabeela", 0, 4, "Day Shift"},
    {"Mark", "Dela Cruz", "Philippines", "HVAC Technician", "Skilled", "Available", 38, 2.30, 4.75, "Camp Al-Mabeela", -1, 0, ""},
    {"Salah", "Mahmoud", "Egypt", "Heavy Equipment Operator", "Skilled", "On Leave", 270, 2.60, 5.50, "Duqm Workers Village", -1, 0, ""},
    {"Vijay", "Reddy", "India", "Steel Fixer", "Skilled", "Deployed", 130, 1.80, 3.75, "Duqm Workers Village", 3, 2, "Extended 10h Shift"},
    {"Abdul", "Karim", "Bangladesh", "General Construction Helper", "Unskilled", "Deployed", 5, 1.40, 3.00, "Sohar Industrial Camp", 1, 3, "Day Shift"},
    {"Faisal", "Iqbal", "Pakistan", "Certified Electrician", "Semi-Skilled", "Available", 455, 1.95, 4.25, "Camp Al-Mabeela", -1, 0, ""},
    {"Prakash", "Rai", "Nepal", "Mason / Plasterer", "Semi-Skilled", "Deployed", 75, 1.70, 3.50, "Sohar Industrial Camp", 2, 5, "Day Shift"},
    {"Ahmed", "Fathy", "Egypt", "Structural Welder (6G)", "Skilled", "On Leave", 58, 2.40, 5.25, "Camp Al-Mabeela", -1, 0, ""},
    {"Dinesh", "Yadav", "India", "Finishing Carpenter", "Semi-Skilled", "Available", 560, 1.80, 3.75, "Camp Al-Mabeela", -1, 0, ""},
    {"Ramil", "Bautista", "Philippines", "HVAC Technician", "Skilled", "On Leave", 690, 2.30, 4.75, "Camp Al-Mabeela", -1, 0, ""},
};

struct DemoAgent {
    const char *name, *email, *mobile;
    double rate, target;
};

const DemoAgent agents[] = {
    {"Fahad Al-Qurmazi", "fahad.q@varnel-demo.om", "+968 9911 2034", 3.0, 25000},
    {"Salim Al-Harthy", "salim.h@varnel-demo.om", "+968 9822 4410", 2.5, 20000},
    {"Priya Nair", "priya.n@varnel-demo.om", "+968 9733 5821", 2.0, 15000},
};

struct DemoQuote {
    const char *client, *contact, *mobile, *trade;
    int headcount;
    double rate;
    const char *agent, *stage;
};

const DemoQuote quotes[] = {
    {"Galfar Engineering & Contracting", "Rajesh Menon", "+968 9234 1100", "Certified Electricians", 12, 4.50, "Fahad Al-Qurmazi", "Contract Signed"},
    {"Al Hadeed Steel Structures LLC", "Saif Al-Rawahi", "+968 9345 2200", "Structural Welders (6G)", 8, 5.25, "Salim Al-Harthy", "Contract Signed"},
    {"Duqm Projects Contracting LLC", "Imran Sheikh", "+968 9456 3300", "Heavy Equipment Operators", 4, 5.50, "Fahad Al-Qurmazi", "Contract Signed"},
    {"Sur Industrial Services LLC", "Ali Al-Saadi", "+968 9567 4400", "HVAC Technicians", 6, 4.75, "Priya Nair", "Quotation Sent"},
    {"Nizwa Builders & Co", "Hamed Al-Kindi", "+968 9678 5500", "Masons / Plasterers", 15, 3.50, "Salim Al-Harthy", "Quotation Sent"},
    {"Muscat Marine Works SAOC", "Tariq Al-Lawati", "+968 9789 6600", "General Construction Helpers", 20, 3.00, "Priya Nair", "Quotation Sent"},
};

QString iso(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// Working days (Friday off) in [from, to].
std::vector<QDate> workingDays(const QDate &from, const QDate &to)
{
    std::vector<QDate> days;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (d.dayOfWeek() != Qt::Friday)
            days.push_back(d);
    return days;
}

// A repeatable pattern of overtime: 0, 1 or 2 hours a day.
double overtimeFor(int worker, int day)
{
    const int k = (worker * 7 + day * 3) % 10;
    return k < 5 ? 0.0 : (k < 8 ? 1.0 : 2.0);
}

// A well-formed Omani IBAN (OM, check digits, 3-digit bank, 16-digit account).
QString omaniIban(const QString &bank, qint64 account)
{
    const QString bban = bank + QStringLiteral("%1").arg(account, 16, 10, QLatin1Char('0'));
    // ISO 13616 check digits: the BBAN, then "OM00" with letters as numbers (O=24, M=22), mod 97.
    const QString digits = bban + QStringLiteral("242200");
    int remainder = 0;
    for (const QChar c : digits)
        remainder = (remainder * 10 + c.digitValue()) % 97;
    return QStringLiteral("OM%1").arg(98 - remainder, 2, 10, QLatin1Char('0')) + bban;
}

void addWorkers(const QSqlDatabase &db, qint64 companyId, const QDate &today, std::vector<qint64> &ids)
{
    RecordTable table(db, labourSchema());
    int n = 0;
    for (const DemoWorker &w : workers) {
        ++n;
        const QDate visa = today.addDays(w.visaDays);
        const QString visaStatus = w.visaDays < 0 ? QStringLiteral("Expired")
                                   : w.visaDays <= 30 ? QStringLiteral("Renewal Due") : QStringLiteral("Valid");
        QJsonObject values{
            {QStringLiteral("badge_no"), QStringLiteral("LB-%1").arg(1000 + n)},
            {QStringLiteral("first_name"), QString::fromUtf8(w.first)},
            {QStringLiteral("last_name"), QString::fromUtf8(w.last)},
            {QStringLiteral("nationality"), QString::fromUtf8(w.nationality)},
            {QStringLiteral("trade_name"), QString::fromUtf8(w.trade)},
            {QStringLiteral("skill_level"), QString::fromUtf8(w.skill)},
            {QStringLiteral("mobile"), QStringLiteral("+968 7%1").arg(1200000 + n * 37713, 7, 10, QLatin1Char('0'))},
            {QStringLiteral("passport_no"), QStringLiteral("%1%2").arg(QChar(u'A' + char16_t(n % 20))).arg(4400000 + n * 12347)},
            {QStringLiteral("passport_expiry"), iso(today.addDays(400 + n * 53))},
            {QStringLiteral("national_id"), QString::number(110000000 + n * 98711)},
            {QStringLiteral("id_expiry"), iso(visa)},
            {QStringLiteral("visa_status"), visaStatus},
            {QStringLiteral("visa_expiry"), iso(visa)},
            {QStringLiteral("hourly_cost_rate"), w.cost},
            {QStringLiteral("hourly_billing_rate"), w.billing},
            {QStringLiteral("camp_location"), QString::fromUtf8(w.camp)},
            {QStringLiteral("status"), QString::fromUtf8(w.status)},
            {QStringLiteral("notes"), w.visaDays <= 30 ? QStringLiteral("Visa renewal file opened with ROP") : QString()},
        };
        // Every fifth worker has not given bank details yet (the WPS file leaves them out).
        if (n % 5 != 0) {
            const bool muscat = n % 3 != 0;
            values.insert(QStringLiteral("bank_code"), muscat ? QStringLiteral("BMUSOMRX") : QStringLiteral("NBOMOMRX"));
            values.insert(QStringLiteral("bank_account"), omaniIban(muscat ? QStringLiteral("027") : QStringLiteral("018"),
                                                                    3100000000LL + n * 7919));
        }
        ids.push_back(table.insert(companyId, values));
    }
}

} // namespace

Outcome seed(Database &database, const QString &ownerPassword)
{
    QSqlDatabase db = database.connection();
    const QString hash = PasswordHasher().hash(ownerPassword);

    Transaction tx(db, database.dialect());
    if (database.dialect() == Dialect::Postgres)
        sql::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(7342002)"));
    CompanyRepository companies(db);
    if (companies.findByDataId(QString::fromLatin1(dataId)))
        return Outcome::AlreadyPresent;
    if (companies.count() > 0)
        return Outcome::DatabaseNotEmpty;

    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonth = monthStart.addMonths(-1);
    const QDate twoMonthsAgo = monthStart.addMonths(-2);

    const qint64 company = companies.create(QString::fromLatin1(dataId), QString::fromLatin1(companyName), QStringLiteral("7342"));
    UserRepository(db).create(company, QString::fromLatin1(ownerEmail), hash, QStringLiteral("Khalid"),
                              QStringLiteral("Al-Balushi"), QStringLiteral("+968 9123 4567"), 1);

    std::map<int, qint64> siteIds;
    for (const DemoSite &s : sites)
        siteIds[s.no] = companies.addSite(company, s.no, QString::fromUtf8(s.name), QString::fromUtf8(s.location));

    std::vector<qint64> clientIds;
    {
        RecordTable table(db, clientSchema());
        for (const DemoClient &c : clients) {
            clientIds.push_back(table.insert(company, QJsonObject{
                {QStringLiteral("company_name"), QString::fromUtf8(c.name)}, {QStringLiteral("client_code"), QString::fromUtf8(c.code)},
                {QStringLiteral("contact_person"), QString::fromUtf8(c.contact)}, {QStringLiteral("email"), QString::fromUtf8(c.email)},
                {QStringLiteral("phone"), QString::fromUtf8(c.phone)}, {QStringLiteral("cr_tax_number"), QString::fromUtf8(c.cr)},
                {QStringLiteral("address"), QString::fromUtf8(c.address)}, {QStringLiteral("city"), QString::fromUtf8(c.city)},
                {QStringLiteral("payment_terms"), QString::fromUtf8(c.terms)}, {QStringLiteral("credit_limit"), c.creditLimit},
                {QStringLiteral("balance_due"), 0.0}, {QStringLiteral("status"), QStringLiteral("Active")}}));
        }
    }
    sql::exec(db, QStringLiteral("INSERT INTO number_sequences (company_id, name, next_value) VALUES (?, 'client_code', 5)"), {company});

    std::vector<qint64> workerIds;
    addWorkers(db, company, today, workerIds);

    // Deployments and this month's timesheets of the deployed workers.
    DeploymentRepository deployments(db);
    TimesheetRepository timesheets(db);
    auto thisMonthDays = workingDays(monthStart, today);
    if (thisMonthDays.empty())
        thisMonthDays.push_back(today); // the 1st is a Friday: a rest-day shift, so the month is never empty
    for (size_t i = 0; i < std::size(workers); ++i) {
        const DemoWorker &w = workers[i];
        if (w.client < 0)
            continue;
        NewDeployment d;
        d.labourId = workerIds[i];
        d.clientId = clientIds[size_t(w.client)];
        d.siteId = siteIds[w.site];
        d.startDate = iso(twoMonthsAgo.addDays(int(i % 9)));
        d.agreedHourlyRate = w.billing;
        d.agreedOtRate = sql::round3(w.billing * 1.25);
        d.shiftType = QString::fromUtf8(w.shift);
        d.notes = QStringLiteral("Contract ref %1/LS/%2").arg(QString::fromUtf8(clients[w.client].code)).arg(today.year());
        const qint64 deploymentId = deployments.insert(company, d);
        for (const QDate &day : thisMonthDays) {
            // Today's shift of every third deployed worker is not logged yet
            // (what the day's sign-off records), unless today is all the month has.
            if (day == today && i % 3 == 0 && thisMonthDays.size() > 1)
                continue;
            NewTimesheet t;
            t.deploymentId = deploymentId;
            t.labourId = workerIds[i];
            t.clientId = d.clientId;
            t.workDate = iso(day);
            t.regularHours = QString::fromUtf8(w.shift) == QLatin1String("Extended 10h Shift") ? 10 : 8;
            t.overtimeHours = overtimeFor(int(i), day.day());
            t.hourlyBillingRate = w.billing;
            t.status = day == today ? QStringLiteral("Pending Approval") : QStringLiteral("Approved");
            timesheets.insert(company, t);
        }
    }

    // The books: opening balances, last two months' invoices, wages, receipts and expenses.
    LedgerRepository ledger(db);
    ledger.post(company, iso(twoMonthsAgo), QStringLiteral("JV-OPEN"), QStringLiteral("Opening balances"),
                {{QString::fromLatin1(ChartOfAccounts::Bank), 45000, 0}, {QStringLiteral("1020"), 500, 0},
                 {QStringLiteral("1200"), 6000, 0}, {QString::fromLatin1(ChartOfAccounts::Capital), 0, 51500}});

    InvoiceRepository invoices(db);
    int invoiceNo = 100;
    for (const QDate &periodStart : {twoMonthsAgo, lastMonth}) {
        const QDate periodEnd = periodStart.addMonths(1).addDays(-1);
        const auto days = workingDays(periodStart, periodEnd);
        double wages = 0;
        for (size_t c = 0; c < clientIds.size(); ++c) {
            double subtotal = 0;
            for (size_t i = 0; i < std::size(workers); ++i) {
                if (workers[i].client != int(c))
                    continue;
                const double regular = QString::fromUtf8(workers[i].shift) == QLatin1String("Extended 10h Shift") ? 10 : 8;
                for (const QDate &day : days) {
                    const double ot = overtimeFor(int(i), day.day());
                    subtotal += (regular + 1.25 * ot) * workers[i].billing;
                    wages += (regular + PayrollService::overtimeFactor * ot) * workers[i].cost;
                }
            }
            if (subtotal <= 0)
                continue;
            NewInvoice inv;
            inv.clientId = clientIds[c];
            inv.invoiceNo = QStringLiteral("INV-%1-%2").arg(periodEnd.year()).arg(++invoiceNo, 4, 10, QLatin1Char('0'));
            inv.invoiceDate = iso(periodEnd.addDays(1));
            const int termDays = QString::fromUtf8(clients[c].terms).mid(4).toInt();
            inv.dueDate = iso(periodEnd.addDays(1 + termDays));
            inv.periodStart = iso(periodStart);
            inv.periodEnd = iso(periodEnd);
            inv.subtotal = sql::round3(subtotal);
            inv.status = QDate::fromString(inv.dueDate, Qt::ISODate) < today ? QStringLiteral("Overdue") : QStringLiteral("Sent");
            invoices.insert(company, inv);
            const double vat = sql::round3(inv.subtotal * 0.05);
            const double total = sql::round3(inv.subtotal + vat);
            ledger.post(company, inv.invoiceDate, inv.invoiceNo, QStringLiteral("Manpower supply invoice to ") + QString::fromUtf8(clients[c].name),
                        {{QString::fromLatin1(ChartOfAccounts::Receivables), total, 0},
                         {QString::fromLatin1(ChartOfAccounts::Revenue), 0, inv.subtotal},
                         {QString::fromLatin1(ChartOfAccounts::VatPayable), 0, vat}});
            sql::exec(db, QStringLiteral("UPDATE clients SET balance_due = balance_due + ? WHERE id = ?"), {total, clientIds[c]});
        }
        const QDate payday = periodEnd.addDays(1) < today ? periodEnd.addDays(1) : today;
        ledger.post(company, iso(payday), QStringLiteral("WPS-%1").arg(periodStart.toString(QStringLiteral("yyyy-MM"))),
                    QStringLiteral("WPS salary transfer for ") + periodStart.toString(QStringLiteral("MMMM yyyy")),
                    {{QString::fromLatin1(ChartOfAccounts::DirectWages), sql::round3(wages), 0},
                     {QString::fromLatin1(ChartOfAccounts::Bank), 0, sql::round3(wages)}});
    }

    // Two months ago is settled in full; last month partly.
    {
        sql::Query open = sql::exec(db, QStringLiteral("SELECT client_id, balance_amount, period_start FROM invoices WHERE company_id = ? ORDER BY id"), {company});
        struct Due { qint64 client; double amount; QString period; };
        std::vector<Due> dues;
        while (open.next())
            dues.push_back({open.value(0).toLongLong(), open.value(1).toDouble(), open.value(2).toString()});
        open.finish();
        int n = 0;
        for (const Due &due : dues) {
            const bool older = due.period == iso(twoMonthsAgo);
            const bool partial = !older && due.client == clientIds[0];
            if (!older && !partial)
                continue;
            NewReceipt r;
            r.clientId = due.client;
            for (size_t c = 0; c < clientIds.size(); ++c)
                if (clientIds[c] == due.client)
                    r.clientName = QString::fromUtf8(clients[c].name);
            r.amount = partial ? sql::round3(due.amount * 0.4) : due.amount;
            r.paymentMethod = n % 3 == 2 ? QStringLiteral("Cheque") : QStringLiteral("Bank Transfer");
            r.referenceNo = n % 3 == 2 ? QStringLiteral("CHQ-%1").arg(204410 + n) : QStringLiteral("FT-%1").arg(993100 + n * 317);
            r.notes = partial ? QStringLiteral("Partial payment against last month's invoice") : QStringLiteral("Full settlement");
            const QDate when = older ? lastMonth.addDays(10 + n) : (today.day() > 5 ? monthStart.addDays(4) : today);
            AccountingService::recordReceipt(db, company, r, when);
            ++n;
        }
    }
    struct DemoExpense { const char *category, *description; double amount; };
    const DemoExpense monthly[] = {
        {"Camp Rent", "Camp Al-Mabeela accommodation rent", 1200},
        {"Transport", "Crew bus diesel and maintenance", 380},
        {"Visa & Medical", "ROP visa renewals and medical fitness tests", 640},
        {"PPE & Safety", "Safety shoes, helmets and coveralls", 215},
        {"Catering", "Worker mess catering contract", 950},
    };
    int voucher = 0;
    for (const QDate &month : {lastMonth, monthStart}) {
        int k = 0;
        for (const DemoExpense &e : monthly) {
            const QDate when = month.addDays(k * 3) <= today ? month.addDays(k * 3) : today;
            ++k;
            if (month == monthStart && k > 3)
                break; // this month only the first vouchers so far
            NewExpense expense;
            expense.category = QString::fromUtf8(e.category);
            expense.description = QString::fromUtf8(e.description);
            expense.amount = e.amount;
            expense.paymentMethod = QStringLiteral("Bank Transfer");
            expense.referenceNo = QStringLiteral("TRX-%1").arg(10200 + ++voucher * 13);
            AccountingService::recordExpense(db, company, expense, when);
        }
    }

    // Sales agents and the quotation pipeline.
    CrmRepository crm(db);
    for (const DemoAgent &a : agents)
        crm.addAgent(company, {QString::fromUtf8(a.name), QString::fromUtf8(a.email), QString::fromUtf8(a.mobile), a.rate, a.target});
    for (const DemoQuote &q : quotes) {
        NewQuotation quotation;
        quotation.clientName = QString::fromUtf8(q.client);
        quotation.contactPerson = QString::fromUtf8(q.contact);
        quotation.mobile = QString::fromUtf8(q.mobile);
        quotation.tradeRequested = QString::fromUtf8(q.trade);
        quotation.headcount = q.headcount;
        quotation.offeredHourlyRate = q.rate;
        quotation.estimatedContractValue = CrmService::estimatedValue(q.headcount, q.rate);
        quotation.salespersonName = QString::fromUtf8(q.agent);
        quotation.stage = QString::fromUtf8(q.stage);
        CrmService::recordQuotation(db, company, quotation, today);
    }

    tx.commit();
    return Outcome::Added;
}

} // namespace DemoData
