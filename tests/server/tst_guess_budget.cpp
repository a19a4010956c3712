// The server-wide allowance of wrong passcode guesses, on a clock the test
// moves by hand.

#include "service/guess_budget.h"

#include <QtTest>
#include "test_program.h"

class GuessBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void spentAllowanceComesBackOverTime();
    void rightGuessesCostNothing();
};

namespace {
using Clock = GuessBudget::Clock;
} // namespace

void GuessBudgetTest::spentAllowanceComesBackOverTime()
{
    Clock::time_point now{};
    GuessBudget budget(3, std::chrono::seconds(60), [&now] { return now; });
    for (int i = 0; i < 3; ++i)
        QVERIFY(budget.take());
    QVERIFY(!budget.take());
    now += std::chrono::seconds(59);
    QVERIFY(!budget.take());
    now += std::chrono::seconds(1);
    QVERIFY(budget.take());
    QVERIFY(!budget.take());
    // A long quiet spell fills it up to its size, no further.
    now += std::chrono::hours(5);
    for (int i = 0; i < 3; ++i)
        QVERIFY(budget.take());
    QVERIFY(!budget.take());
}

void GuessBudgetTest::rightGuessesCostNothing()
{
    Clock::time_point now{};
    GuessBudget budget(2, std::chrono::seconds(60), [&now] { return now; });
    for (int i = 0; i < 10; ++i) {
        QVERIFY(budget.take());
        budget.giveBack();
    }
    QVERIFY(budget.take());
    QVERIFY(budget.take());
    QVERIFY(!budget.take());
}

CREWMARK_TEST_GUILESS_MAIN(GuessBudgetTest)
#include "tst_guess_budget.moc"
