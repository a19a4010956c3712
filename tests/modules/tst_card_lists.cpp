// The card lists of the visa radar and the dashboard's visa alerts: 20,000
// entries in list order, the first and last cards' texts, the button by mouse
// and keyboard, and long texts elided with their full text as a tooltip.

#include "models/labour.h"
#include "screens/workforce/dashboard_alerts_model.h"
#include "screens/workforce/visaradar_list_model.h"
#include "theme/app_theme.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include "test_program.h"

namespace {

// Generated records fill a card model, and its rows are compared with figures worked out from the
// generator's own formula. workers() and alerts() number their records from the loop index, so the
// text expected in a row can be calculated by hand. window() puts a CardList on screen, and the
// tests probe it with pixel positions, clicks and keys. Card areas and shortened texts come from
// static functions of CardDelegate, which take the card, rectangle and font and need no view. The
// radar model gets fixedNow as its clock, so day counts do not depend on the day of the run.
constexpr int kEntries = 20000;

// A visa dated this same day must already read EXPIRED at this clock, as the first radar card
// checks.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 6, 1), QTime(10, 0));
}

// Worker i expires i % 90 days from the fixed today: critical for 0..30,
// warning for 31..60, compliant for 61..89.
QList<Labour> workers(int count)
{
    QList<Labour> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Labour l;
        l.id = i + 1;
        l.badge_no = QStringLiteral("LB-%1").arg(10000 + i);
        l.first_name = QStringLiteral("Worker%1").arg(i);
        l.last_name = QStringLiteral("Family%1").arg(i % 97);
        l.trade_name = QStringLiteral("Steel Fixer");
        l.nationality = QStringLiteral("India");
        l.camp_location = QStringLiteral("Camp %1").arg(i % 7);
        // The expiry goes in as ISO text. Worker 19979, for example, gets 19979 % 90 = 89 days,
        // which is 2026-08-29.
        l.visa_expiry = fixedNow().date().addDays(i % 90).toString(Qt::ISODate);
        out.append(l);
    }
    return out;
}

// The day is 1 + i % 28, padded to two digits, so it stays a valid July date however large i is:
// alert 0 gets 01, alert 27 gets 28, alert 28 starts again at 01, and alert 19999 gets 08 because
// 19999 % 28 is 7.
QList<VisaAlert> alerts(int count)
{
    QList<VisaAlert> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("LB-%1").arg(10000 + i), QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                    QStringLiteral("Mason / Plasterer"), QStringLiteral("2026-07-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Available")});
    return out;
}

// The layout makes the content a child of the returned window, so the caller must keep the pointer
// for as long as it uses the content and must not delete the content itself. The tests declare the
// window after the model, so the view is destroyed before the model it reads.
std::unique_ptr<QWidget> window(QWidget *content, QSize size = {1280, 720})
{
    auto w = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(w.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    w->resize(size);
    w->show();
    // QVERIFY leaves with a bare return, which does not compile in a function that returns a
    // pointer, so a window that is not exposed is logged and the caller's own checks decide.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

} // namespace

class TestCardLists : public QObject {
    Q_OBJECT
private slots:
    void radarAtFullSize();
    void alertsAtFullSize();
    void buttonByMouseAndKeyboard();
    void longTextsElide_data();
    void longTextsElide();
};

// Band sizes are counted apart from the model, from i % 90. 20,000 is 222 full rounds of 90 plus
// 20 more that are all critical, so the bands hold 222 * 31 + 20 = 6902, 222 * 30 = 6660 and 222 *
// 29 = 6438 workers. The headings then stand at rows 0, 6903 and 13564, and the last card at row
// 20002.
void TestCardLists::radarAtFullSize()
{
    VisaRadarListModel model(fixedNow);
    // The tester stays connected while the function runs, so it also watches the signals of the
    // reset below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<Labour> loaded = workers(kEntries);
    model.reset(loaded);

    // 20,000 cards and the three headings; each band in loaded order.
    QCOMPARE(model.rowCount(), kEntries + 3);
    int expected[3] = {};
    for (int i = 0; i < kEntries; ++i)
        ++expected[i % 90 <= 30 ? 0 : i % 90 <= 60 ? 1 : 2];
    QCOMPARE(model.count(VisaBand::Critical), expected[0]);
    QCOMPARE(model.count(VisaBand::Warning), expected[1]);
    QCOMPARE(model.count(VisaBand::Compliant), expected[2]);
    QVERIFY(model.isHeading(0));
    QVERIFY(model.isHeading(1 + expected[0]));
    QVERIFY(model.isHeading(2 + expected[0] + expected[1]));
    QList<int> order[3];
    for (int row = 0; row < model.rowCount(); ++row) {
        // A heading has no worker and gives null, so it is left out of the order check.
        if (const Labour *w = model.workerAt(row))
            order[size_t(visaBandFor(w->daysUntilVisaExpiry(fixedNow())))].append(w->id);
    }
    for (const QList<int> &band : order) {
        // Ids were given as i + 1, so rising ids mean that grouping kept the loaded order.
        QVERIFY(std::is_sorted(band.begin(), band.end()));
    }
    QCOMPARE(order[0].size() + order[1].size() + order[2].size(), kEntries);

    const Card first = model.cardAt(1);
    QCOMPARE(first.title, "Worker0 Family0 (LB-10000)");
    QCOMPARE(first.detail, QString::fromUtf8("Steel Fixer \xE2\x80\xA2 India \xE2\x80\xA2 Camp: Camp 0"));
    QCOMPARE(first.sideTop, "Visa Expiry: 2026-06-01");
    QCOMPARE(first.sideBottom, "EXPIRED");
    QCOMPARE(first.accent, AppTheme::critical());
    QCOMPARE(first.button, "Process Renewal");
    // Worker 19979 is the last with 61..89 days: 19979 % 90 = 89.
    const Card last = model.cardAt(model.rowCount() - 1);
    QCOMPARE(model.workerAt(model.rowCount() - 1)->badge_no, "LB-29979");
    QCOMPARE(last.title, "Worker19979 Family94 (LB-29979)");
    QCOMPARE(last.sideTop, "Visa Expiry: " + fixedNow().date().addDays(89).toString(Qt::ISODate));
    QCOMPARE(last.sideBottom, "89 Days Left");
    QCOMPARE(last.accent, AppTheme::good());

    // Shown: the list opens at its first heading and scrolls to its last card.
    auto *list = new CardList;
    list->setModel(&model);
    auto w = window(list);
    QTRY_VERIFY(list->indexAt(QPoint(20, 5)).isValid());
    QCOMPARE(list->indexAt(QPoint(20, 5)).row(), 0);
    list->scrollToBottom();
    // The point is raised by the gap and 5 pixels more, so that it falls on the last card and not
    // at the viewport's edge.
    QTRY_COMPARE(list->indexAt(QPoint(20, list->viewport()->height() - CardDelegate::kGap - 5)).row(),
                 model.rowCount() - 1);
}

// This model adds no headings, so a row number is the alert's index: row 10000 must hold badge
// LB-20000.
void TestCardLists::alertsAtFullSize()
{
    DashboardAlertsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.reset(alerts(kEntries));
    QCOMPARE(model.rowCount(), kEntries);
    QCOMPARE(model.cardAt(0).title, "First0 Last0 (LB-10000) - Mason / Plasterer");
    QCOMPARE(model.cardAt(0).detail,
             QString::fromUtf8("Visa Expiry: 2026-07-01 \xE2\x80\xA2 Renewal required to avoid ministry delay fines."));
    QCOMPARE(model.cardAt(kEntries - 1).title, "First19999 Last19999 (LB-29999) - Mason / Plasterer");
    QCOMPARE(model.cardAt(kEntries - 1).detail,
             QString::fromUtf8("Visa Expiry: 2026-07-08 \xE2\x80\xA2 Renewal required to avoid ministry delay fines."));
    QCOMPARE(model.cardAt(kEntries - 1).accent, AppTheme::warning());
    for (int row : {0, 1, 2, kEntries / 2, kEntries - 1})
        QCOMPARE(model.alertAt(row).badgeNo, QStringLiteral("LB-%1").arg(10000 + row));

    // Inside a page that scrolls as a whole: as tall as its cards, and the
    // page's end shows the last card.
    auto *page = new QScrollArea;
    page->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *list = new CardList(content);
    // The list takes the height of its whole content and leaves the scrolling to the page. Qt
    // limits a widget's height to 16,777,215 pixels, so with 20,000 rows a card and its gap may
    // take 838 pixels at most.
    list->setFitToContents(true);
    list->setModel(&model);
    column->addWidget(list);
    page->setWidget(content);
    auto w = window(page);
    QCOMPARE(list->height(), kEntries * (CardDelegate::kCardHeight + CardDelegate::kGap));
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    // indexAt() expects a point in the list's viewport, so the page's lowest visible line is
    // converted through global coordinates. The column keeps its default margins, which is why the
    // next check goes up 20 pixels beyond the gap.
    const QPoint bottom = list->viewport()->mapFromGlobal(page->viewport()->mapToGlobal(QPoint(40, page->viewport()->height() - 1)));
    QTRY_COMPARE(list->indexAt(bottom - QPoint(0, CardDelegate::kGap + 20)).row(), kEntries - 1);
}

// Workers 0..30 of the 40 are critical, so row 0 is a heading and rows 1 and 2 are the cards of
// workers 0 and 1. The spy counts through the whole test: one mouse press, then Enter and Space,
// make 3.
void TestCardLists::buttonByMouseAndKeyboard()
{
    VisaRadarListModel model(fixedNow);
    model.reset(workers(40));
    auto *list = new CardList;
    list->setModel(&model);
    auto w = window(list);
    QSignalSpy pressed(list, &CardList::buttonClicked);

    const QModelIndex card = model.index(2, 0);
    const QRect rect = list->visualRect(card);
    const CardDelegate::Geometry g = CardDelegate::geometry(model.cardAt(2), rect, list->font());
    // Mouse events of an item view go to its viewport, and visualRect() speaks in viewport
    // coordinates too, so the points can be used as they are. Key events below go to the list
    // itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.title.center());
    QCOMPARE(pressed.count(), 0);  // the card itself is no button
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.button.center());
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.last().at(0).toInt(), 2);

    // Keyboard: the headings are passed over, Enter and Space press the focused card's button.
    list->setFocus();
    // The clicks may have moved the current row, so the start is set again. Up from row 1 would
    // reach the heading in row 0 and must stay; Down goes to row 2.
    list->setCurrentIndex(model.index(1, 0));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(pressed.count(), 3);
    QCOMPARE(pressed.last().at(0).toInt(), 2);
    // End moves away from the top first, so that Home has a way to go and must stop at row 1.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 1);
}

void TestCardLists::longTextsElide_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideWhole");
    QTest::newRow("1280") << 1280 << true;
    QTest::newRow("1000") << 1000 << true;
    // False means that the date is not checked at this width, not that it has to be shortened.
    QTest::newRow("600") << 600 << false;
}

void TestCardLists::longTextsElide()
{
    QFETCH(int, width);
    QFETCH(bool, sideWhole);

    Labour l = workers(1).first();
    // With the last name cleared, 120 wide letters make up the bulk of the title, too much even
    // for the 1280 pixel row.
    l.first_name = QString(120, QLatin1Char('W'));
    l.last_name.clear();
    const Card card = VisaRadarListModel::_buildWorkerRadarCard(l, VisaBand::Critical, fixedNow());
    const QRect rect(0, 0, width, CardDelegate::kCardHeight + CardDelegate::kGap);
    QFont font = QApplication::font();
    const CardDelegate::Geometry g = CardDelegate::geometry(card, rect, font);

    // Button and date stay inside the card; the name gives way.
    QVERIFY(g.frame.contains(g.button));
    QVERIFY(g.frame.contains(g.sideTop));
    QVERIFY(g.frame.contains(g.sideBottom));
    QVERIFY(g.title.right() < g.sideTop.left());
    QVERIFY(g.sideTop.right() < g.button.left());
    const QString shownTitle = CardDelegate::shownText(card, rect, font, CardDelegate::Part::Title);
    QVERIFY(shownTitle.endsWith(QChar(0x2026)));
    QVERIFY(shownTitle.size() < card.title.size());
    QCOMPARE(CardDelegate::shownText(card, rect, font, CardDelegate::Part::Button), "Process Renewal");
    QCOMPARE(CardDelegate::shownText(card, rect, font, CardDelegate::Part::SideBottom), "EXPIRED");
    if (sideWhole)
        QCOMPARE(CardDelegate::shownText(card, rect, font, CardDelegate::Part::SideTop), card.sideTop);

    // The full name as a tooltip over it; a text that fits has none.
    QCOMPARE(CardDelegate::toolTipAt(card, rect, font, g.title.center()), card.title);
    QCOMPARE(CardDelegate::toolTipAt(card, rect, font, g.sideBottom.center()), QString());
    QCOMPARE(CardDelegate::toolTipAt(card, rect, font, g.button.center()), QString());
}

CREWMARK_TEST_MAIN(TestCardLists)
#include "tst_card_lists.moc"
