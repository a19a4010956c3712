/*
 * Brings a database's tables up to the newest layout on both SQLite and PostgreSQL. One ordered
 * list pairs a version number with a function that issues that step's statements; runMigrations
 * walks it, compares each number with the highest one stored in schema_migrations, and runs those
 * above it. Statement texts are written once with placeholders and pass through ddl just before
 * they are executed. Later steps alter tables made by earlier ones, so the order of the list is
 * part of the schema. A database that has already stored a number does not run that step again, so
 * a change of layout needs a new step at the end, not an edit of an old one.
 */
#include "storage/migrations.h"

#include "storage/database.h"
#include "storage/sql.h"
#include "storage/standard_chart.h"
#include "storage/transaction.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <vector>

namespace {

// One step of the schema's history; the number decides whether it runs, the name is only stored
// beside it.
struct Migration {
    // Must be above 0 and rise along the list: 0 stands for a database with no steps, and the
    // highest stored number is taken to cover the lower ones.
    int version;
    const char *name;
    // Runs inside a transaction opened by runMigrations, which also commits it, so a step issues
    // its statements and leaves the commit alone.
    std::function<void(const QSqlDatabase &, Dialect)> apply;
};

// Column types differ between the two databases; the statements say %PK%,
// %REAL%, %REF% and %EPOCH% (seconds since 1970) and get the dialect's spelling.
QString ddl(Dialect dialect, QString text)
{
    // Works on its own copy of the text and replaces each placeholder wherever it occurs. For
    // example "site_id %REF% NOT NULL" becomes "site_id INTEGER NOT NULL" on SQLite and "site_id
    // BIGINT NOT NULL" on PostgreSQL. A misspelt placeholder is left in the text and reaches the
    // database as it stands.
    const bool lite = dialect == Dialect::Sqlite;
    // SQLite accepts AUTOINCREMENT only on a column spelt exactly INTEGER PRIMARY KEY; with it,
    // the id of a deleted row is not handed out again.
    text.replace(QLatin1String("%PK%"), lite ? QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT") : QLatin1String("BIGSERIAL PRIMARY KEY"));
    // PostgreSQL's own REAL has just four bytes, while SQLite's has eight; DOUBLE PRECISION keeps
    // amounts equally exact on both.
    text.replace(QLatin1String("%REAL%"), lite ? QLatin1String("REAL") : QLatin1String("DOUBLE PRECISION"));
    // Must match the key type above: BIGSERIAL is a 64-bit column, and PostgreSQL's INTEGER would
    // hold only 32 bits. It also serves for plain 64-bit numbers that refer to nothing, such as
    // data_version.
    text.replace(QLatin1String("%REF%"), lite ? QLatin1String("INTEGER") : QLatin1String("BIGINT"));
    text.replace(QLatin1String("%EPOCH%"), lite ? QLatin1String("INTEGER") : QLatin1String("BIGINT"));
    return text;
}

// Executes the list from first to last, one statement per call, so a table has to come before the
// indexes on it and the tables that refer to it.
void run(const QSqlDatabase &db, Dialect dialect, const QStringList &statements)
{
    for (const QString &statement : statements)
        sql::exec(db, ddl(dialect, statement));
}

// The base tables, each row tied to a company by company_id. Numbers are unique within a company
// only: two companies may both have site_no 1 or the same invoice_no. The exception is
// users.email_key, unique over the whole database, so one key cannot belong to users of two
// companies. Dates are kept as TEXT, so comparing or sorting them in SQL goes by characters.
void workforceSchema(const QSqlDatabase &db, Dialect dialect)
{
    run(db, dialect, {
        QStringLiteral("CREATE TABLE companies (id %PK%, data_id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
                       "access_code TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE users (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "emailid TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, "
                       "firstname TEXT NOT NULL DEFAULT '', lastname TEXT NOT NULL DEFAULT '', "
                       "mobile TEXT NOT NULL DEFAULT '', usertype INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE clients (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "company_name TEXT NOT NULL, client_code TEXT NOT NULL DEFAULT '', contact_person TEXT NOT NULL DEFAULT '', "
                       "email TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', cr_tax_number TEXT NOT NULL DEFAULT '', "
                       "address TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT 'Muscat', payment_terms TEXT NOT NULL DEFAULT 'Net 30', "
                       "credit_limit %REAL% NOT NULL DEFAULT 10000, balance_due %REAL% NOT NULL DEFAULT 0, "
                       "status TEXT NOT NULL DEFAULT 'Active')"),
        QStringLiteral("CREATE INDEX clients_by_company ON clients(company_id, id)"),
        QStringLiteral("CREATE TABLE labours (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "badge_no TEXT NOT NULL DEFAULT '', first_name TEXT NOT NULL, last_name TEXT NOT NULL DEFAULT '', "
                       "nationality TEXT NOT NULL DEFAULT '', trade_name TEXT NOT NULL DEFAULT 'General Helper', "
                       "skill_level TEXT NOT NULL DEFAULT 'Skilled', mobile TEXT NOT NULL DEFAULT '', "
                       "passport_no TEXT NOT NULL DEFAULT '', passport_expiry TEXT NOT NULL DEFAULT '', "
                       "national_id TEXT NOT NULL DEFAULT '', id_expiry TEXT NOT NULL DEFAULT '', "
                       "visa_status TEXT NOT NULL DEFAULT 'Valid', visa_expiry TEXT NOT NULL DEFAULT '', "
                       "hourly_cost_rate %REAL% NOT NULL DEFAULT 1.5, hourly_billing_rate %REAL% NOT NULL DEFAULT 3.0, "
                       "camp_location TEXT NOT NULL DEFAULT 'Main Camp', status TEXT NOT NULL DEFAULT 'Available', "
                       "notes TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX labours_by_company ON labours(company_id, id)"),
        QStringLiteral("CREATE TABLE sites (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "site_no INTEGER NOT NULL, name TEXT NOT NULL, location TEXT NOT NULL DEFAULT '', "
                       "UNIQUE (company_id, site_no))"),
        QStringLiteral("CREATE TABLE deployments (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "labour_id %REF% NOT NULL REFERENCES labours(id), client_id %REF% NOT NULL REFERENCES clients(id), "
                       "site_id %REF% NOT NULL REFERENCES sites(id), start_date TEXT NOT NULL, "
                       "agreed_hourly_rate %REAL% NOT NULL, agreed_ot_rate %REAL% NOT NULL, "
                       "shift_type TEXT NOT NULL DEFAULT 'Day Shift', notes TEXT NOT NULL DEFAULT '', "
                       "status TEXT NOT NULL DEFAULT 'Active', created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX deployments_by_company ON deployments(company_id, id)"),
        QStringLiteral("CREATE TABLE timesheets (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "labour_id %REF% NOT NULL REFERENCES labours(id), client_id %REF% NOT NULL REFERENCES clients(id), "
                       "work_date TEXT NOT NULL, regular_hours %REAL% NOT NULL DEFAULT 8, overtime_hours %REAL% NOT NULL DEFAULT 0, "
                       "hourly_billing_rate %REAL% NOT NULL, billing_amount %REAL% NOT NULL, "
                       "status TEXT NOT NULL DEFAULT 'Approved')"),
        QStringLiteral("CREATE INDEX timesheets_by_company ON timesheets(company_id, work_date)"),
        QStringLiteral("CREATE TABLE invoices (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "client_id %REF% NOT NULL REFERENCES clients(id), invoice_no TEXT NOT NULL, "
                       "invoice_date TEXT NOT NULL, due_date TEXT NOT NULL, period_start TEXT NOT NULL, period_end TEXT NOT NULL, "
                       "subtotal %REAL% NOT NULL, vat_rate %REAL% NOT NULL DEFAULT 5, vat_amount %REAL% NOT NULL, "
                       "grand_total %REAL% NOT NULL, balance_amount %REAL% NOT NULL, status TEXT NOT NULL DEFAULT 'Sent', "
                       "UNIQUE (company_id, invoice_no))"),
    });
}

// Receipts and expenses must each name a journal entry, so the entry has to be inserted first and
// its id carried over. A receipt may lack a client_id but not a client_name, which lets it stand
// without a client record. number_sequences holds one counter per company and name, by its primary
// key.
void financeSchema(const QSqlDatabase &db, Dialect dialect)
{
    run(db, dialect, {
        QStringLiteral("CREATE TABLE accounts (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "code TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, subtype TEXT NOT NULL DEFAULT '', "
                       "UNIQUE (company_id, code))"),
        QStringLiteral("CREATE TABLE journal_entries (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "entry_date TEXT NOT NULL, voucher_no TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', "
                       "created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE journal_lines (id %PK%, entry_id %REF% NOT NULL REFERENCES journal_entries(id), "
                       "company_id %REF% NOT NULL REFERENCES companies(id), account_id %REF% NOT NULL REFERENCES accounts(id), "
                       "debit %REAL% NOT NULL DEFAULT 0, credit %REAL% NOT NULL DEFAULT 0, description TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX journal_lines_by_company ON journal_lines(company_id, entry_id)"),
        QStringLiteral("CREATE TABLE receipts (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "receipt_no TEXT NOT NULL, receipt_date TEXT NOT NULL, client_id %REF% REFERENCES clients(id), "
                       "client_name TEXT NOT NULL, amount %REAL% NOT NULL, payment_method TEXT NOT NULL DEFAULT '', "
                       "reference_no TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', "
                       "entry_id %REF% NOT NULL REFERENCES journal_entries(id), UNIQUE (company_id, receipt_no))"),
        QStringLiteral("CREATE TABLE expenses (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "voucher_no TEXT NOT NULL, expense_date TEXT NOT NULL, category TEXT NOT NULL, "
                       "description TEXT NOT NULL DEFAULT '', amount %REAL% NOT NULL, payment_method TEXT NOT NULL DEFAULT '', "
                       "reference_no TEXT NOT NULL DEFAULT '', entry_id %REF% NOT NULL REFERENCES journal_entries(id), "
                       "UNIQUE (company_id, voucher_no))"),
        QStringLiteral("CREATE TABLE sales_agents (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "name TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', mobile TEXT NOT NULL DEFAULT '', "
                       "commission_rate %REAL% NOT NULL DEFAULT 2, monthly_target %REAL% NOT NULL DEFAULT 20000, "
                       "status TEXT NOT NULL DEFAULT 'Active')"),
        QStringLiteral("CREATE TABLE quotations (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "quote_no TEXT NOT NULL, client_name TEXT NOT NULL, contact_person TEXT NOT NULL DEFAULT '', "
                       "mobile TEXT NOT NULL DEFAULT '', trade_requested TEXT NOT NULL DEFAULT '', "
                       "headcount_requested INTEGER NOT NULL, offered_hourly_rate %REAL% NOT NULL, "
                       "estimated_contract_value %REAL% NOT NULL, salesperson_name TEXT NOT NULL DEFAULT '', "
                       "stage TEXT NOT NULL DEFAULT 'Quotation Sent', created_at TEXT NOT NULL, UNIQUE (company_id, quote_no))"),
        QStringLiteral("CREATE TABLE number_sequences (company_id %REF% NOT NULL REFERENCES companies(id), "
                       "name TEXT NOT NULL, next_value INTEGER NOT NULL, PRIMARY KEY (company_id, name))"),
    });
    // Companies made before this step get the standard chart as well.
    sql::Query companies = sql::exec(db, QStringLiteral("SELECT id FROM companies ORDER BY id"));
    // The ids are collected first and the charts made afterwards, so that no SELECT is still being
    // read on this connection while createFor works on it.
    QList<qint64> ids;
    while (companies.next())
        ids.append(companies.value(0).toLongLong());
    companies.finish();
    // At this point only the tables of steps 1 and 2 exist. createFor therefore must not come to
    // depend on a column added later, such as companies.data_version from step 5, or an upgrade
    // from version 1 would fail here. On a new database there are no companies yet and the loop
    // does nothing.
    for (qint64 id : ids)
        StandardChart::createFor(db, id);
}

// Times are whole seconds here, not TEXT as in the tables before, so an age is a plain
// subtraction. The UNIQUE on token_hash also gives the index for finding a session by it.
void sessionSchema(const QSqlDatabase &db, Dialect dialect)
{
    run(db, dialect, {
        QStringLiteral("CREATE TABLE sessions (id %PK%, token_hash TEXT NOT NULL UNIQUE, "
                       "user_id %REF% NOT NULL REFERENCES users(id), company_id %REF% NOT NULL REFERENCES companies(id), "
                       "created_at %EPOCH% NOT NULL, last_seen_at %EPOCH% NOT NULL)"),
    });
}

// The key is unique per company, so two companies may use the same one, while a second insert
// within a company is refused. status, content_type and answer may be null, which allows a row to
// be stored with its request before there is an answer to keep.
void idempotencySchema(const QSqlDatabase &db, Dialect dialect)
{
    run(db, dialect, {
        QStringLiteral("CREATE TABLE idempotency_keys (company_id %REF% NOT NULL REFERENCES companies(id), "
                       "idem_key TEXT NOT NULL, request TEXT NOT NULL, status INTEGER, content_type TEXT, answer TEXT, "
                       "created_at %EPOCH% NOT NULL, PRIMARY KEY (company_id, idem_key))"),
        QStringLiteral("CREATE INDEX idempotency_keys_by_age ON idempotency_keys(created_at)"),
    });
}

// Every write of a company's data moves its data version on (see
// Transaction), so that a rendered reply can be kept while it stays the same.
void dataVersionSchema(const QSqlDatabase &db, Dialect dialect)
{
    // The default is required: a NOT NULL column added to a table with rows needs a value for
    // them, so existing companies start at 0.
    run(db, dialect, {
        QStringLiteral("ALTER TABLE companies ADD COLUMN data_version %REF% NOT NULL DEFAULT 0"),
    });
}

// A logged day belongs to the deployment it was worked on, one entry per
// deployment and day; a billed entry names the invoice that billed it, so
// that no entry is billed twice. Entries from before keep both empty: an
// empty invoice means not billed yet.
void timesheetBillingSchema(const QSqlDatabase &db, Dialect dialect)
{
    // Both columns are nullable because existing entries have no value to put there. The unique
    // index still builds over them, since both databases treat nulls as different from each other:
    // two old entries of the same day with no deployment_id do not clash, while a second entry for
    // deployment 7 on one day is refused.
    run(db, dialect, {
        QStringLiteral("ALTER TABLE timesheets ADD COLUMN deployment_id %REF% REFERENCES deployments(id)"),
        QStringLiteral("ALTER TABLE timesheets ADD COLUMN invoice_id %REF% REFERENCES invoices(id)"),
        QStringLiteral("CREATE UNIQUE INDEX timesheets_one_per_day ON timesheets(deployment_id, work_date)"),
        QStringLiteral("CREATE INDEX timesheets_unbilled ON timesheets(company_id, invoice_id)"),
    });
}

// What a Salary Information File needs of each worker: the bank's code (BIC)
// and the account (IBAN). Workers saved before have neither.
void workerBankSchema(const QSqlDatabase &db, Dialect dialect)
{
    // Existing workers get empty text, not null, so a check for missing bank details has to
    // compare with ''. The columns themselves put no limit on the form of either value.
    run(db, dialect, {
        QStringLiteral("ALTER TABLE labours ADD COLUMN bank_code TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE labours ADD COLUMN bank_account TEXT NOT NULL DEFAULT ''"),
    });
}

// Team accounts: a user can be disabled (no sign-in, no session) and shows
// when they last signed in. Every write of a company's data, and every
// sign-in, leaves a change record: when, who, what, which record and, for
// updates, the fields with their old and new values.
void teamSchema(const QSqlDatabase &db, Dialect dialect)
{
    // The default of 1 keeps existing users enabled after the upgrade. In changes, record_id has
    // no REFERENCES because record_type decides which kind of record it means, so the database
    // does not check that the record exists. user_id may be null, for a change with no user to
    // name.
    run(db, dialect, {
        QStringLiteral("ALTER TABLE users ADD COLUMN active INTEGER NOT NULL DEFAULT 1"),
        QStringLiteral("ALTER TABLE users ADD COLUMN last_signin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE INDEX users_by_company ON users(company_id, id)"),
        QStringLiteral("CREATE INDEX sessions_by_user ON sessions(user_id)"),
        QStringLiteral("CREATE TABLE changes (id %PK%, company_id %REF% NOT NULL REFERENCES companies(id), "
                       "at TEXT NOT NULL, user_id %REF% REFERENCES users(id), action TEXT NOT NULL, "
                       "record_type TEXT NOT NULL, record_id %REF%, fields TEXT NOT NULL DEFAULT '[]', "
                       "address TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX changes_by_company ON changes(company_id, id)"),
    });
}

// The single source of the steps for both runMigrations and latestSchemaVersion. It is built on
// the first call and shared from then on.
const std::vector<Migration> &migrations()
{
    static const std::vector<Migration> list = {
        {1, "companies, users and the workforce tables", workforceSchema},
        {2, "ledger, receipts, expenses and the sales pipeline", financeSchema},
        {3, "sign-in sessions", sessionSchema},
        {4, "saves kept by their Idempotency-Key", idempotencySchema},
        {5, "a data version per company", dataVersionSchema},
        {6, "timesheets tied to their deployment and invoice", timesheetBillingSchema},
        {7, "workers' bank code and account for the WPS file", workerBankSchema},
        {8, "team accounts and change records", teamSchema},
    };
    return list;
}

// The highest step stored, not a count of steps. Over an empty table MAX still gives one row,
// holding null; the fallback of 0 lies below the first step, so a new database starts with step 1.
int currentVersion(const QSqlDatabase &db)
{
    return int(sql::scalarInt(db, QStringLiteral("SELECT MAX(version) FROM schema_migrations"), {}, 0));
}

} // namespace

int latestSchemaVersion()
{
    // Takes the last entry without searching, which is right only while the list is not empty and
    // its numbers rise.
    return migrations().back().version;
}

// Needs a connection with no transaction open, since it begins its own: one for the bookkeeping
// table, then one for each step looked at. Calling it on a current database changes nothing and
// gives back 0.
int runMigrations(Database &database)
{
    QSqlDatabase db = database.connection();
    const Dialect dialect = database.dialect();
    {
        // The table must exist before currentVersion can read it, so it is made and committed
        // ahead of the loop. The block ends this transaction object before the first step opens
        // another.
        Transaction tx(db, dialect);
        // IF NOT EXISTS alone is not enough on PostgreSQL: two sessions creating the same table at
        // once can still collide with an error. The lock makes the second wait until the first has
        // committed.
        if (dialect == Dialect::Postgres)
            sql::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(7342001)"));
        sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                                     "name TEXT NOT NULL, applied_at TEXT NOT NULL)"));
        tx.commit();
    }
    int applied = 0;
    for (const Migration &step : migrations()) {
        Transaction tx(db, dialect);
        // This kind of lock ends with its transaction, so it is taken anew for each step, with the
        // same number as above so that both places exclude each other.
        if (dialect == Dialect::Postgres)
            sql::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(7342001)"));
        // Read after the lock, because another server may have moved on meanwhile. Say two servers
        // start at version 6: one applies 7 while the other waits, and the other then reads 7 and
        // skips that step. A database at 9, ahead of a list ending at 8, skips each step too.
        // Leaving here without a commit loses nothing, as nothing was written.
        if (currentVersion(db) >= step.version)
            continue;
        step.apply(db, dialect);
        // Written in the same transaction as the step itself. Both databases can roll back table
        // changes, so the new layout and its record arrive together or not at all, and a failed
        // step can be tried again from its start.
        sql::exec(db, QStringLiteral("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)"),
                  {step.version, QString::fromUtf8(step.name), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        tx.commit();
        // Counted only after the commit, and only for this call: if two servers share the work,
        // each reports its own steps.
        ++applied;
    }
    return applied;
}
