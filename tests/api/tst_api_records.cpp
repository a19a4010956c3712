// Record readers: the shared reading rules, the defaults, toJson and the visa day count.

#include <QJsonDocument>
#include <QTest>

#include <ctime>

#include "models/client.h"
#include "models/deployment.h"
#include "models/invoice.h"
#include "models/labour.h"
#include "models/timesheet.h"
#include "test_program.h"

namespace {

// {"<key>": <json>} as an object; an empty `json` leaves the key out.
QJsonObject rowWith(const char *key, const QByteArray &json)
{
    // An empty object stands for a row in which the column is absent, a case the readers treat
    // separately from empty text.
    if (json.isEmpty())
        return {};
    // The value is pasted in as JSON text, so each test row decides its type: 17 is a number, "17"
    // in quotes is text, and null and true stay what they are. Text that is not valid JSON would
    // give an empty object and look like a missing key.
    return QJsonDocument::fromJson("{\"" + QByteArray(key) + "\": " + json + "}").object();
}

} // namespace

// Most cases are tables. A _data function lists a raw JSON value and the expected result, and its
// partner runs once per row, so a new reading rule can be checked by adding a row.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed zone without daylight saving (UTC+4) for the visa day counts.
        qputenv("TZ", "<+04>-4");
        // The C library picks up the changed variable here. It has to happen before local times
        // are worked out in the visa cases.
        tzset();
    }

    void integerField_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("17") << 17;
        QTest::newRow("text") << QByteArray("\"17\"") << 17;
        QTest::newRow("text with blanks") << QByteArray("\" 17 \"") << 17;
        // Text has to be a whole number as written. A decimal point makes it unreadable even when
        // the fraction is zero, so the result is 0 and not 17.
        QTest::newRow("fractional text") << QByteArray("\"17.0\"") << 0;
        // A fractional number is refused as well, not cut down to 12.
        QTest::newRow("fractional number") << QByteArray("12.5") << 0;
        QTest::newRow("signs") << QByteArray("\"-5\"") << -5;
        QTest::newRow("plus sign") << QByteArray("\"+3\"") << 3;
        // The 0x prefix is honoured: 1F is 16 + 15 = 31.
        QTest::newRow("hexadecimal") << QByteArray("\"0x1F\"") << 31;
        QTest::newRow("thousands separator") << QByteArray("\"1,500\"") << 0;
        QTest::newRow("empty text") << QByteArray("\"\"") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("missing") << QByteArray() << 0;
        QTest::newRow("yes/no") << QByteArray("true") << 0;
        // The value is above the largest int, 2147483647. It gives 0 and is neither wrapped nor
        // clipped to the limit.
        QTest::newRow("beyond int") << QByteArray("\"99999999999\"") << 0;
    }
    void integerField()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, expected);
        // Two record types are read from the same row, so a reader that stops following the shared
        // rule shows up here.
        QCOMPARE(Labour::fromJson(rowWith("id", json)).id, expected);
        QCOMPARE(Client::fromJson(rowWith("id", json)).id, expected);
    }

    void realField_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        // The field's default is 10000, so that number in this table means that the value could
        // not be read and the default took its place.
        QTest::newRow("empty text") << QByteArray("\"\"") << 10000.0;
        // A real zero is a value and stays 0. It must not be mistaken for a missing one.
        QTest::newRow("zero") << QByteArray("0") << 0.0;
        // A comma makes the text unreadable. It is taken neither as 1500 nor as 1, and the "2,5"
        // row below shows that it is no decimal sign either.
        QTest::newRow("thousands separator") << QByteArray("\"1,500\"") << 10000.0;
        QTest::newRow("null") << QByteArray("null") << 10000.0;
        QTest::newRow("missing") << QByteArray() << 10000.0;
        QTest::newRow("integer") << QByteArray("4") << 4.0;
        QTest::newRow("decimal text") << QByteArray("\"12.0\"") << 12.0;
        QTest::newRow("text with blanks") << QByteArray("\" 2.75 \"") << 2.75;
        QTest::newRow("exponent") << QByteArray("\"1e3\"") << 1000.0;
        QTest::newRow("leading point") << QByteArray("\".5\"") << 0.5;
        QTest::newRow("yes/no") << QByteArray("true") << 10000.0;
        QTest::newRow("words") << QByteArray("\"abc\"") << 10000.0;
        // The word is rejected, although common number parsers accept it. A NaN let through would
        // spoil later sums and comparisons.
        QTest::newRow("not a number") << QByteArray("\"NaN\"") << 10000.0;
        QTest::newRow("comma decimal") << QByteArray("\"2,5\"") << 10000.0;
    }
    void realField()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        QCOMPARE(Client::fromJson(rowWith("credit_limit", json)).credit_limit, expected);
    }

    void textField_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArray("\"Mason\"") << "Mason";
        // Empty text is a valid value for a text field and is kept, unlike in the real-number
        // table above, where it gives the default.
        QTest::newRow("empty text stays") << QByteArray("\"\"") << "";
        QTest::newRow("null") << QByteArray("null") << "General Helper";
        QTest::newRow("missing") << QByteArray() << "General Helper";
        // A number in a text column is turned into its written form and not replaced by the
        // default.
        QTest::newRow("integer") << QByteArray("5") << "5";
        QTest::newRow("fraction") << QByteArray("1.5") << "1.5";
        QTest::newRow("yes/no") << QByteArray("false") << "false";
    }
    void textField()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(Labour::fromJson(rowWith("trade_name", json)).trade_name, expected);
    }

    void keysAreCaseSensitive()
    {
        // Keys spelled with other capitals count as missing, so the trade falls back to its
        // default and the id to 0.
        const Labour l = Labour::fromJson(QJsonObject{{"Trade_Name", "Mason"}, {"ID", 4}});
        QCOMPARE(l.trade_name, QStringLiteral("General Helper"));
        QCOMPARE(l.id, 0);
    }

    void defaultsOfAnEmptyRow()
    {
        // An empty object makes each field missing at once, so what is left are the reader's
        // defaults. Changing one of them changes what incomplete rows mean to the rest of the
        // program.
        const Client c = Client::fromJson({});
        QCOMPARE(c.city, QStringLiteral("Muscat"));
        QCOMPARE(c.payment_terms, QStringLiteral("Net 30"));
        QCOMPARE(c.credit_limit, 10000.0);
        QCOMPARE(c.balance_due, 0.0);
        QCOMPARE(c.status, QStringLiteral("Active"));
        // The company name has no default text and stays empty.
        QCOMPARE(c.company_name, QString());

        const Labour l = Labour::fromJson({});
        QCOMPARE(l.trade_name, QStringLiteral("General Helper"));
        QCOMPARE(l.skill_level, QStringLiteral("Skilled"));
        QCOMPARE(l.visa_status, QStringLiteral("Valid"));
        QCOMPARE(l.hourly_cost_rate, 1.5);
        QCOMPARE(l.hourly_billing_rate, 3.0);
        QCOMPARE(l.camp_location, QStringLiteral("Main Camp"));
        QCOMPARE(l.status, QStringLiteral("Available"));

        const Deployment d = Deployment::fromJson({});
        QCOMPARE(d.worker_name, QString());
        QCOMPARE(d.site_name, QStringLiteral("Default Site"));
        QCOMPARE(d.shift_type, QStringLiteral("Day Shift"));
        // The agreed rate defaults to 3.5, while a worker's own billing rate above defaults to
        // 3.0. The defaults belong to the record type and are not shared.
        QCOMPARE(d.agreed_hourly_rate, 3.5);

        const Invoice i = Invoice::fromJson({});
        QCOMPARE(i.vat_rate, 5.0);
        QCOMPARE(i.grand_total, 0.0);
        QCOMPARE(i.status, QStringLiteral("Sent"));

        const Timesheet t = Timesheet::fromJson({});
        QCOMPARE(t.regular_hours, 8.0);
        QCOMPARE(t.overtime_hours, 0.0);
        // The same field name defaults to 3.0 in Labour and to 3.5 here.
        QCOMPARE(t.hourly_billing_rate, 3.5);
        QCOMPARE(t.status, QStringLiteral("Approved"));
    }

    void workerNames_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QByteArray("{\"first_name\": \"Ali\", \"last_name\": \"Khan\"}") << "Ali Khan";
        QTest::newRow("first only") << QByteArray("{\"first_name\": \"Ali\"}") << "Ali";
        // A missing or null part adds no blank, so the result is "Khan" without a leading space.
        QTest::newRow("last only, null first") << QByteArray("{\"first_name\": null, \"last_name\": \"Khan\"}") << "Khan";
        QTest::newRow("neither") << QByteArray("{}") << "";
        // Names follow the text rule, so the number 7 becomes "7" before the parts are joined.
        QTest::newRow("number") << QByteArray("{\"first_name\": 7, \"last_name\": \"Khan\"}") << "7 Khan";
    }
    void workerNames()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const QJsonObject row = QJsonDocument::fromJson(json).object();
        // Deployment and Timesheet join the two name columns while reading and keep the result in
        // worker_name. Labour keeps the parts and joins them in fullName(). The three have to give
        // the same text.
        QCOMPARE(Deployment::fromJson(row).worker_name, expected);
        QCOMPARE(Timesheet::fromJson(row).worker_name, expected);
        QCOMPARE(Labour::fromJson(row).fullName(), expected);
    }

    void extraKeysAreIgnored()
    {
        // Columns that come along with a row, here labour_id, client_id and cost_amount, must not
        // disturb the reading of badge_no.
        const QJsonObject row{{"labour_id", 3}, {"client_id", 9}, {"badge_no", "LB-1"}, {"cost_amount", 1.0}};
        QCOMPARE(Deployment::fromJson(row).badge_no, QStringLiteral("LB-1"));
        QCOMPARE(Timesheet::fromJson(row).badge_no, QStringLiteral("LB-1"));
    }

    void clientToJsonRoundTrip()
    {
        // The values differ from the defaults, for example Sohar instead of Muscat and Net 45
        // instead of Net 30. A field lost in writing would come back as its default and fail the
        // comparison.
        const Client c(7, "O'Neil Contracting", "CL-7", "Sam", "s@o.co", "+968 1", "CR-1", "Ruwi",
                       "Sohar", "Net 45", 2500.5, 120.25, "On Hold");
        const OrderedJsonObject json = c.toJson();
        // The order is part of the check. A plain QJsonObject sorts its keys, which is why
        // toJson() returns an ordered type that is converted just for reading back.
        QCOMPARE(json.keys(), QStringList({"id", "company_name", "client_code", "contact_person", "email",
                                           "phone", "cr_tax_number", "address", "city", "payment_terms",
                                           "credit_limit", "balance_due", "status"}));
        // The id has to be written as an integer. Either integer type is accepted, since the width
        // depends on how the value is stored.
        QVERIFY(json.value("id").toVariant().typeId() == QMetaType::Int
                || json.value("id").toVariant().typeId() == QMetaType::LongLong);
        // The amount has to be a JSON number, not text in quotes.
        QVERIFY(json.value("credit_limit").isDouble());
        QCOMPARE(Client::fromJson(json.toObject()), c);
        // The written text keeps the order.
        QVERIFY(json.toJson().startsWith("{\"id\":7,\"company_name\":\"O'Neil Contracting\",\"client_code\":\"CL-7\""));
    }

    void labourToJsonRoundTrip()
    {
        // The row mixes forms on purpose: id and cost rate are text, the billing rate is a number,
        // the notes hold a line break, and worker_extra is a key the record does not know.
        const QJsonObject row = QJsonDocument::fromJson(
            "{ "
            "\"id\": \"12\", \"badge_no\": \"LB-12\", \"first_name\": \"Ravi\", \"last_name\": \"Kumar\", "
            "\"nationality\": \"India\", \"trade_name\": \"Mason\", \"skill_level\": \"Semi-Skilled\", "
            "\"mobile\": \"9\", \"passport_no\": \"P1\", \"passport_expiry\": \"2028-01-01\", \"national_id\": \"N1\", "
            "\"id_expiry\": \"2027-01-01\", \"visa_status\": \"Valid\", \"visa_expiry\": \"2026-12-31\", "
            "\"hourly_cost_rate\": \"1.75\", \"hourly_billing_rate\": 4, \"camp_location\": \"Camp B\", "
            "\"status\": \"Deployed\", \"notes\": \"line1\\nline2\", \"worker_extra\": 1}").object();
        const Labour l = Labour::fromJson(row);
        QCOMPARE(l.id, 12);
        QCOMPARE(l.hourly_cost_rate, 1.75);
        QCOMPARE(l.hourly_billing_rate, 4.0);
        const OrderedJsonObject json = l.toJson();
        // The list shows that worker_extra is dropped, and that bank_code and bank_account are
        // written although the row had neither.
        QCOMPARE(json.keys(), QStringList({"id", "badge_no", "first_name", "last_name", "nationality",
                                           "trade_name", "skill_level", "mobile", "passport_no",
                                           "passport_expiry", "national_id", "id_expiry", "visa_status",
                                           "visa_expiry", "hourly_cost_rate", "hourly_billing_rate",
                                           "camp_location", "status", "notes", "bank_code", "bank_account"}));
        QCOMPARE(Labour::fromJson(json.toObject()), l);
        // This trip goes through the written text, so it also covers escaping, such as the line
        // break in the notes. The comparison above stays within objects in memory.
        QCOMPARE(Labour::fromJson(QJsonDocument::fromJson(json.toJson()).object()), l);
    }

    // Days are counted between calendar dates: today's local date and the local
    // date of the expiry, whatever the time of day on either side.
    void visaDays_data()
    {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("expected");
        // The current moment is passed in as a value, so the expected counts do not change with
        // the day the test runs.
        const QDate today(2026, 3, 10);
        const QDateTime midnight(today, QTime(0, 0), Qt::LocalTime);
        const QDateTime tenAm(today, QTime(10, 0), Qt::LocalTime);
        const QDateTime noon(today, QTime(12, 0), Qt::LocalTime);
        const QDateTime lastSecond(today, QTime(23, 59, 59, 999), Qt::LocalTime);
        // The result 999 stands for an expiry that is empty or cannot be read. Code that compares
        // day counts will see such a worker as far from expiry.
        QTest::newRow("empty") << "" << noon << 999;
        QTest::newRow("not a date") << "soon" << noon << 999;
        // The form is right but February has no 30th day, so the date is refused and not moved
        // into March.
        QTest::newRow("impossible date") << "2026-02-30" << noon << 999;
        // A bad time spoils the whole value. The valid date in front of it is not used on its own.
        QTest::newRow("bad hour") << "2026-03-20T25:00" << noon << 999;
        QTest::newRow("trailing text") << "2026-03-20x" << noon << 999;
        QTest::newRow("letters in a date") << "2026-0a-20" << noon << 999;

        QTest::newRow("tomorrow, read at midnight") << "2026-03-11" << midnight << 1;
        QTest::newRow("tomorrow, read at 10:00") << "2026-03-11" << tenAm << 1;
        // One millisecond of the day is left, yet the answer is 1. Dividing the elapsed time by 24
        // hours would round it down to 0.
        QTest::newRow("tomorrow, read at the day's last moment") << "2026-03-11" << lastSecond << 1;
        QTest::newRow("today, read at midnight") << "2026-03-10" << midnight << 0;
        QTest::newRow("today, read at the day's last moment") << "2026-03-10" << lastSecond << 0;
        QTest::newRow("yesterday, read at midnight") << "2026-03-09" << midnight << -1;
        // Nearly two full days have passed since the start of 9 March, but the dates are one
        // apart, so the result is -1.
        QTest::newRow("yesterday, read at the day's last moment") << "2026-03-09" << lastSecond << -1;
        // Adding one millisecond to 23:59:59.999 gives midnight of 11 March, so the expiry date is
        // now today and the count drops from 1 to 0.
        QTest::newRow("next day's first moment") << "2026-03-11" << lastSecond.addMSecs(1) << 0;

        QTest::newRow("10 days ahead read at noon") << "2026-03-20" << noon << 10;
        QTest::newRow("compact form") << "20260320" << noon << 10;
        // The time in the expiry does not count. This moment is about 10.5 days away and the next
        // row's about 9.5, and both give 10.
        QTest::newRow("time later in the day") << "2026-03-20T23:59:59" << noon << 10;
        QTest::newRow("time earlier in the day") << "2026-03-20 00:01" << noon << 10;
        QTest::newRow("fraction") << "2026-03-20T11:59:59.999999" << noon << 10;
        // The expiry is one second short of two full days ago, but 8 March to 10 March is two
        // dates back, hence -2.
        QTest::newRow("past, a time of day") << "2026-03-08T12:00:01" << noon << -2;
        // Moments with a zone count by their local date (rows chosen so that
        // zones from UTC-9 to UTC+14 agree).
        QTest::newRow("utc") << "2026-03-20T12:00:00Z" << noon << 10;
        QTest::newRow("offset") << "2026-03-20T12:00:00+04:00" << noon << 10;
        // 23:00 at ten hours behind UTC is 09:00 UTC on 21 March, or 13:00 in the test's zone. The
        // local date is therefore the 21st and the count is 11, although the text says the 20th.
        QTest::newRow("offset without colon, next day in UTC") << "2026-03-20T23:00:00-1000" << noon << 11;
    }
    void visaDays()
    {
        QFETCH(QString, expiry);
        QFETCH(QDateTime, now);
        QFETCH(int, expected);
        // The rest of the record keeps its initial values, since the count depends on the expiry
        // text and the given moment.
        Labour l;
        l.visa_expiry = expiry;
        QCOMPARE(l.daysUntilVisaExpiry(now), expected);
    }

    void visaDaysFromTheClock()
    {
        Labour l;
        l.visa_expiry = QDate::currentDate().addDays(10).toString(Qt::ISODate);
        // Called without a moment, the method takes the current time itself, so the expiry is
        // built from today's date and not from a fixed one.
        QCOMPARE(l.daysUntilVisaExpiry(), 10);
        // A cleared expiry gives 999 on this path too, as it does when the moment is passed in.
        l.visa_expiry.clear();
        QCOMPARE(l.daysUntilVisaExpiry(), 999);
    }
};

CREWMARK_TEST_GUILESS_MAIN(TestRecords)
#include "tst_api_records.moc"
