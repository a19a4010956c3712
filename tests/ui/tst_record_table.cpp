/*
 * Tests a record table from its model up to the widget on screen. A column list turns each record
 * into cells, the model filters and counts the records, and the table lays out, paints and reports
 * clicks on what the model shows. Each test builds its own model and, where needed, its own table,
 * so no state passes between tests. The layout tests show the table and let events run before they
 * measure it, because widths and scroll ranges depend on the real viewport.
 */
#include "ui/record_table.h"
#include "ui/record_table_delegate.h"
#include "ui/record_table_model.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include "test_program.h"

namespace {
struct Worker {
    QString badge;
    QString name;
    QString camp;
    QString status;
};

// Each entry is a title, a function that makes the cell, and an optional width. The two columns
// without a width share what the others leave; the fixed ones take 110 + 80 = 190.
std::vector<Column<Worker>> workerColumns()
{
    return {
        {"Badge No", [](const Worker &w) { return Cell::bold(w.badge); }, 110},
        {"Worker Name", [](const Worker &w) { return Cell::twoLines(w.name, w.camp); }},
        {"Status", [](const Worker &w) {
             // Only the exact text "Deployed" gets the coloured chip; "Available" and "On Leave"
             // both fall through to the neutral style.
             return w.status == "Deployed" ? Cell::chip(w.status, QColor(0x06, 0xB6, 0xD4))
                                           : Cell::chip(w.status, ChipStyle::neutral());
         }},
        {"Actions", [](const Worker &) { return Cell::action("edit", "Edit Profile"); }, 80},
    };
}

// The tests rely on this order and these values: "Ravi" matches rows 0 and 2, as does "Camp A",
// and only row 0 is deployed.
std::vector<Worker> fixture()
{
    return {{"LB-1001", "Ravi Kumar", "Camp A", "Deployed"},
            {"LB-1002", "Ali Hassan", "Camp B", "Available"},
            {"LB-1003", "Ravi Shankar", "Camp A", "On Leave"}};
}
} // namespace

class TstRecordTable : public QObject {
    Q_OBJECT
private slots:
    void passesModelTester();
    void cellsFollowTheColumnTable();
    void filterKeepsLoadOrderAndCounts();
    void actionClickReportsShownRow();
    void largeTableHasFixedRowsAndNoCellWidgets();
    void sharedColumnsScrollRatherThanShrink_data();
    void columnsShrinkToFitWhenNearlyWide();
    void sharedColumnsScrollRatherThanShrink();
    void spareWidthGoesFirstToCutColumns();
};

void TstRecordTable::passesModelTester()
{
    RecordTableModel<Worker> model(workerColumns());
    // The tester listens to the model's signals, so it is attached before the first load. In
    // QtTest mode an inconsistency fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.reset(fixture());
    model.setFilter([](const Worker &w) { return w.camp == "Camp A"; });
    // From here the model goes from filtered to an empty filter, then to no rows, then to a load
    // from a QList instead of a std::vector.
    model.setFilter({});
    model.reset(std::vector<Worker>{});
    model.reset(QList<Worker>{fixture()[0]});
}

void TstRecordTable::cellsFollowTheColumnTable()
{
    RecordTableModel<Worker> model(workerColumns());
    model.reset(fixture());
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Worker Name"));
    QCOMPARE(model.columnWidth(0), 110);
    // A column given no width reports 0, which marks it as one that shares the spare width.
    QCOMPARE(model.columnWidth(1), 0);

    const Cell badge = model.cellAt(0, 0);
    QCOMPARE(badge.text, QStringLiteral("LB-1001"));
    QVERIFY(badge.boldText);

    const QModelIndex name = model.index(0, 1);
    QCOMPARE(name.data().toString(), QStringLiteral("Ravi Kumar"));
    QCOMPARE(name.data(RecordTableModelBase::CellRole).value<Cell>().secondLine, QStringLiteral("Camp A"));

    const Cell deployed = model.cellAt(0, 2);
    QCOMPARE(deployed.kind, Cell::Kind::Chip);
    QCOMPARE(deployed.chipStyle.text, QColor(0x06, 0xB6, 0xD4));
    // The chip's fill and border are mostly transparent: 0.12 * 255 = 30.6 rounds to an alpha of
    // 31.
    QCOMPARE(deployed.chipStyle.fill.alpha(), qRound(0.12 * 255));
    QCOMPARE(deployed.chipStyle.border.alpha(), qRound(0.30 * 255));
    QCOMPARE(model.cellAt(1, 2).chipStyle, ChipStyle::neutral());

    const QModelIndex action = model.index(0, 3);
    // The action cell has no display text; its label is reachable only through the tooltip role.
    QCOMPARE(action.data().toString(), QString());
    QCOMPARE(action.data(Qt::ToolTipRole).toString(), QStringLiteral("Edit Profile"));
}

void TstRecordTable::filterKeepsLoadOrderAndCounts()
{
    RecordTableModel<Worker> model(workerColumns());
    QSignalSpy counts(&model, &RecordTableModelBase::countsChanged);
    model.reset(fixture());
    QString needle = QStringLiteral("ravi");
    // needle is captured by reference, so assigning to it changes what the filter matches without
    // another setFilter(). The rows shown follow only when refilter() or reset() runs the filter
    // again.
    model.setFilter([&needle](const Worker &w) { return w.name.contains(needle, Qt::CaseInsensitive); });
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.totalCount(), 3);
    QCOMPARE(model.at(0).badge, QStringLiteral("LB-1001"));
    QCOMPARE(model.at(1).badge, QStringLiteral("LB-1003"));

    needle = QStringLiteral("nobody");
    model.refilter();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.totalCount(), 3);

    // A new load goes through the same filter.
    needle = QStringLiteral("ali");
    model.reset(fixture());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.at(0).name, QStringLiteral("Ali Hassan"));
    // One signal for each of the two loads, the setFilter() and the refilter(), even where the
    // total stayed at 3.
    QCOMPARE(counts.count(), 4);
}

void TstRecordTable::actionClickReportsShownRow()
{
    RecordTableModel<Worker> model(workerColumns());
    model.reset(fixture());
    // Hides LB-1001, so shown and loaded positions differ: LB-1003 is shown at row 1 but was
    // loaded at index 2. A click that reported the loaded position would fail below.
    model.setFilter([](const Worker &w) { return w.status != "Deployed"; });

    RecordTable table;
    table.setModel(&model);
    table.resize(900, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QSignalSpy clicks(&table, &RecordTable::actionClicked);
    const QRect cell = table.visualRect(model.index(1, 3));
    // visualRect() is in viewport coordinates, so the click goes to the viewport. actionRect()
    // narrows the cell to the part that reacts.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(cell).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 1);
    QCOMPARE(model.at(clicks.at(0).at(0).toInt()).badge, QStringLiteral("LB-1003"));

    // A click elsewhere in a row is a selection, not an action.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model.index(0, 1)).center());
    QCOMPARE(clicks.count(), 1);

    // Keyboard: Space on the action cell.
    table.setCurrentIndex(model.index(0, 3));
    QTest::keyClick(&table, Qt::Key_Space);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(1).at(0).toInt(), 0);
}

void TstRecordTable::largeTableHasFixedRowsAndNoCellWidgets()
{
    // Counts every cell the model builds; both column functions capture it by reference.
    int cellCalls = 0;
    std::vector<Column<Worker>> columns = {
        {"Badge No", [&cellCalls](const Worker &w) { ++cellCalls; return Cell::plain(w.badge); }},
        {"Name", [&cellCalls](const Worker &w) { ++cellCalls; return Cell::twoLines(w.name, w.camp); }},
    };
    RecordTableModel<Worker> model(columns);
    std::vector<Worker> many(100000, Worker{"LB", "Name", "Camp", "Available"});
    model.reset(std::move(many));

    RecordTable table;
    table.setEmptyText(QStringLiteral("No workers match your filter criteria."));
    table.setModel(&model);
    table.resize(800, 600);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCoreApplication::processEvents();

    QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Comparing the first and last rows shows that height does not depend on position or on having
    // been painted.
    QCOMPARE(table.rowHeight(0), table.rowHeight(99999));
    // Only the rows in view were asked for their cells.
    QVERIFY2(cellCalls < 2000, qPrintable(QString::number(cellCalls)));
    // Cells are painted by the delegate; a widget for each cell would be costly with this many
    // rows.
    QVERIFY(table.indexWidget(model.index(0, 0)) == nullptr);
    table.scrollToBottom();
    QCoreApplication::processEvents();
    // Probes two pixels above the viewport's lower edge, where the last row must be after
    // scrolling down.
    QCOMPARE(table.rowAt(table.viewport()->height() - 2), 99999);
}

void TstRecordTable::sharedColumnsScrollRatherThanShrink_data()
{
    QTest::addColumn<int>("tableWidth");
    QTest::addColumn<bool>("scrollsSideways");
    // Fixed columns take 190; two shared columns need 2 x 170 beside them.
    QTest::newRow("wide: shared columns stretch") << 900 << false;
    QTest::newRow("narrow: shared columns keep their minimum") << 180 << true;
}

// Not quite wide enough for every column's width: the room the texts do not
// use goes first, so the whole table stays in view with no text cut; narrower
// still, every column shrinks in proportion (cells elide).
void TstRecordTable::columnsShrinkToFitWhenNearlyWide()
{
    RecordTableModel<Worker> model(workerColumns());
    model.reset(fixture());
    RecordTable table;
    table.setModel(&model);
    // 460 is below the 530 that the column widths add up to, but close enough that trimming unused
    // room suffices.
    table.resize(460, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCoreApplication::processEvents();
    // Comparing this sum with the viewport width catches both a gap at the right and an overflow.
    // It reads the live widths, so it can be called again after the next resize.
    const auto total = [&] {
        int sum = 0;
        for (int c = 0; c < model.columnCount(); ++c)
            sum += table.columnWidth(c);
        return sum;
    };
    QCOMPARE(table.horizontalScrollBar()->maximum(), 0);
    QCOMPARE(total(), table.viewport()->width());
    // Stops before column 3, whose action cell has no text to cut.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < model.rowCount(); ++r)
            QVERIFY(table.columnWidth(c) >= RecordTableDelegate::contentWidth(model.cellAt(r, c), table.font()));
    // Proves that the shrinking took place: at least one shared column gave up part of its usual
    // 170 minimum.
    QVERIFY(table.columnWidth(1) < 170 || table.columnWidth(2) < 170);

    // Adding the difference between table and viewport widths leaves 360 for the columns. At that
    // size even the action column drops below its 80, though not below 30.
    table.resize(300 + (table.width() - table.viewport()->width()) + 60, 300);
    QCoreApplication::processEvents();
    QCOMPARE(table.horizontalScrollBar()->maximum(), 0);
    QCOMPARE(total(), table.viewport()->width());
    QVERIFY(table.columnWidth(3) < 80 && table.columnWidth(3) >= 30);
}

void TstRecordTable::sharedColumnsScrollRatherThanShrink()
{
    QFETCH(int, tableWidth);
    QFETCH(bool, scrollsSideways);
    RecordTableModel<Worker> model(workerColumns());
    model.reset(fixture());
    RecordTable table;
    table.setModel(&model);
    table.resize(tableWidth, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCoreApplication::processEvents();

    // At 180 the columns are not squeezed as they are at 360 in the test above: they return to
    // their full widths and the table scrolls.
    QCOMPARE(table.columnWidth(0), 110);
    QCOMPARE(table.columnWidth(3), 80);
    QVERIFY(table.columnWidth(1) >= 170);
    QVERIFY(table.columnWidth(2) >= 170);
    QCOMPARE(table.horizontalScrollBar()->maximum() > 0, scrollsSideways);

    // Widening the table again lets the shared columns stretch.
    table.resize(1200, 300);
    QCoreApplication::processEvents();
    QCOMPARE(table.horizontalScrollBar()->maximum(), 0);
    QVERIFY(table.columnWidth(1) > 170);
}

// A shared first column and two with widths of their own too small for their
// texts: the spare width mends the cut texts before it widens the first column.
void TstRecordTable::spareWidthGoesFirstToCutColumns()
{
    struct Row {
        QString name, visa, client;
    };
    RecordTableModel<Row> model({
        {"Worker Name", [](const Row &r) { return Cell::plain(r.name); }},
        {"Visa Expiry", [](const Row &r) { return Cell::plain(r.visa); }, 90},
        {"Client", [](const Row &r) { return Cell::plain(r.client); }, 90},
    });
    model.reset(std::vector<Row>{{"Ravi", "2027-08-13 (240 d)", "Galfar Engineering & Contracting"}});
    RecordTable table;
    table.setModel(&model);
    // The width that the only row's text needs in the table's font. It is measured rather than
    // written down because fonts differ between platforms.
    const auto needs = [&](int column) {
        return RecordTableDelegate::contentWidth(model.cellAt(0, column), table.font());
    };
    // A precondition of the test: if either text fitted in 90, there would be no cut column to
    // mend.
    QVERIFY(needs(1) > 90 && needs(2) > 90);

    // Room for everything: both cut columns whole, the rest to the name.
    table.resize(170 + needs(1) + needs(2) + 300, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCoreApplication::processEvents();
    QVERIFY(table.columnWidth(1) >= needs(1));
    QVERIFY(table.columnWidth(2) >= needs(2));
    QVERIFY(table.columnWidth(0) > 170);
    QCOMPARE(table.columnWidth(0) + table.columnWidth(1) + table.columnWidth(2), table.viewport()->width());

    // Less spare than the cut columns need: it all goes to them, in
    // proportion; the name keeps its minimum (and what rounding leaves).
    table.resize(170 + 90 + 90 + 40 + (table.width() - table.viewport()->width()), 200);
    QCoreApplication::processEvents();
    QVERIFY(table.columnWidth(0) >= 170 && table.columnWidth(0) <= 172);
    QVERIFY(table.columnWidth(1) > 90 && table.columnWidth(1) < needs(1));
    QVERIFY(table.columnWidth(2) > 90 && table.columnWidth(2) < needs(2));
    QCOMPARE(table.horizontalScrollBar()->maximum(), 0);
}

// These tests show real widgets, so they need a QApplication and not just a QCoreApplication.
CREWMARK_TEST_MAIN(TstRecordTable)
#include "tst_record_table.moc"
