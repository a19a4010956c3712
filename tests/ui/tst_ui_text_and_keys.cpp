// Texts that stay readable and inside their space, and keys that act: the
// neutral chip on every theme, the elided label, Enter on a focused button.

#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/chip_style.h"
#include "ui/elided_label.h"
#include "ui/enter_key.h"
#include "ui/typed_number.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include "test_program.h"

namespace {

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Turns each channel from its stored value into linear light before weighting them. Comparing
    // stored values directly would misjudge dark colours.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter and the result
    // is at least 1. White against black gives 1.05 / 0.05 = 21, and equal colours give 1. The
    // 0.05 also keeps the divisor above zero for black.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// `top` (with its alpha) laid over the opaque `under`.
QColor over(const QColor &top, const QColor &under)
{
    // Each channel is a mix by alpha: white at 0.25 over black gives 0.25. The result is opaque,
    // so it can serve as the next `under` or go into contrast().
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                            top.blueF() * a + under.blueF() * (1 - a));
}

} // namespace

class TstUiTextAndKeys : public QObject {
    Q_OBJECT
private slots:
    void neutralChipReadsOnEveryTheme_data();
    void neutralChipReadsOnEveryTheme();
    void elidedLabelNeverWidens();
    void typedNumberReadStrictly_data();
    void typedNumberReadStrictly();
    void dropDownShowsEveryItem_data();
    void dropDownShowsEveryItem();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
};

void TstUiTextAndKeys::neutralChipReadsOnEveryTheme_data()
{
    QTest::addColumn<int>("theme");
    // One row for each theme index from 0 to 8; a theme with a higher index gets no row until this
    // bound is raised. The name goes through "%s" because addRow() reads its first argument as a
    // format.
    for (int i = 0; i < 9; ++i)
        QTest::addRow("%s", qPrintable(AppTheme::option(i).name)) << i;
}

void TstUiTextAndKeys::neutralChipReadsOnEveryTheme()
{
    QFETCH(int, theme);
    // The theme is switched through the notifier first, and both the theme and the chip style are
    // read after it, so that they belong together.
    global::themeNotifier.setValue(theme);
    const VisualTheme &t = AppTheme::current();
    const ChipStyle chip = ChipStyle::neutral();
    // Fill and text may be translucent, so they are flattened in the order in which they are
    // painted: the fill over the surface, then the text over that result. Contrast taken from the
    // raw colours would ignore what shines through.
    const QColor fill = over(chip.fill, t.surface);
    const QColor text = over(chip.text, fill);
    QVERIFY2(contrast(text, fill) >= 3.0, qPrintable(QString::number(contrast(text, fill))));
    // The theme is global to the program, so it goes back to index 0 for the tests that follow.
    global::themeNotifier.setValue(0);
}

// A long name in a label must not force its window wider. The label shows a shortened text, while
// text() and the tooltip keep the whole name.
void TstUiTextAndKeys::elidedLabelNeverWidens()
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *label = new ElidedLabel(&window);
    const QString name = QString(120, QLatin1Char('W'));
    label->setText(name);
    row->addWidget(label, 1);
    row->addWidget(new QPushButton(QStringLiteral("Process Renewal"), &window));
    // A layout adds up the minimum widths of its items, so 120 wide letters would show here at
    // once if the label asked for room for all of them.
    QVERIFY(window.minimumSizeHint().width() < 300);
    window.resize(400, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A layout would have widened the window on show if its minimum were above 400, so the
    // unchanged width proves that the label gave way.
    QCOMPARE(window.width(), 400);
    QCOMPARE(label->text(), name);
    QVERIFY(label->isElided());
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    // Ending in an ellipsis isn't enough; the shortened text must also fit the space inside the
    // label's margins.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), name);

    // A text that fits again must clear both the shortened state and the tooltip, or the old name
    // would still pop up.
    label->setText(QStringLiteral("Short"));
    QVERIFY(!label->isElided());
    QVERIFY(label->toolTip().isEmpty());
}

void TstUiTextAndKeys::dropDownShowsEveryItem_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("worker statuses") << QStringList{"All Statuses", "Deployed on Site", "Available (Bench)", "On Leave"};
    QTest::newRow("client statuses") << QStringList{"All", "Active", "Suspended"};
}

void TstUiTextAndKeys::dropDownShowsEveryItem()
{
    QFETCH(QStringList, items);
    // The theme's style sheet changes item heights and padding in the list, so the popup is
    // measured with it on. It applies to the whole application and is therefore taken off again at
    // the end.
    qApp->setStyleSheet(AppTheme::current().styleSheet);
    QWidget window;
    auto *box = new QComboBox(&window);
    box->addItems(items);
    box->move(20, 20);
    window.resize(400, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QAbstractItemView *list = box->view();
    // The popup may need the event loop to appear, and item rectangles are of use only once it has
    // been laid out.
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row < items.size(); ++row) {
        // visualRect() is in viewport coordinates, so an item inside the viewport rectangle can be
        // seen without scrolling. The item's text goes into the failure message.
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QVERIFY2(list->viewport()->rect().contains(item), qPrintable(items.at(row)));
    }
    box->hidePopup();
    qApp->setStyleSheet(QString());
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter, so both need a
// row.
void TstUiTextAndKeys::enterPressesFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("toolButton");
    QTest::newRow("Return, push button") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter, push button") << int(Qt::Key_Enter) << false;
    QTest::newRow("Return, tool button") << int(Qt::Key_Return) << true;
}

void TstUiTextAndKeys::enterPressesFocusedButton()
{
    QFETCH(int, key);
    QFETCH(bool, toolButton);
    QWidget window;
    // The cast gives both branches of the conditional a common pointer type; QToolButton and
    // QPushButton pointers don't convert to each other.
    QAbstractButton *button = toolButton ? static_cast<QAbstractButton *>(new QToolButton(&window))
                                         : new QPushButton(QStringLiteral("Create Company"), &window);
    EnterKey::activates(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key(key));
    QTRY_COMPARE(clicks.count(), 1);
    // A disabled button must ignore the key. The wait of 300 ms gives a late click time to arrive;
    // counting at once could miss it.
    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key(key));
    QTest::qWait(300);
    QCOMPARE(clicks.count(), 1);
}

// Rows that expect a problem carry 0.0 as a filler, which is never compared. "12,00" is refused
// because a separator must stand before groups of three digits, while "1,000.00" reads as 1000.
void TstUiTextAndKeys::typedNumberReadStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");       // NumberRange::headcount() rather than hourlyRate()
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("problem");  // empty: read

    // Must stay the same as the field name passed to TypedNumber::read() in the test, because the
    // expected messages begin with it.
    const QString rate = QStringLiteral("Client Billing Rate (OMR/h)");
    QTest::newRow("plain") << " 3.5 " << false << 3.5 << "";
    QTest::newRow("group separator") << "1,000.00" << false << 1000.0 << "";
    QTest::newRow("no digits after the point") << "4." << false << 4.0 << "";
    QTest::newRow("leading point") << ".5" << false << 0.5 << "";
    QTest::newRow("word") << "ten" << false << 0.0 << rate + ": \u201Cten\u201D is not a number.";
    QTest::newRow("empty") << "  " << false << 0.0 << rate + ": enter a number.";
    QTest::newRow("misplaced separator") << "12,00" << false << 0.0 << rate + ": \u201C12,00\u201D is not a number.";
    QTest::newRow("separator after the point") << "1.200,5" << false << 0.0 << rate + ": \u201C1.200,5\u201D is not a number.";
    QTest::newRow("exponent") << "1e3" << false << 0.0 << rate + ": \u201C1e3\u201D is not a number.";
    QTest::newRow("suffix") << "15k" << false << 0.0 << rate + ": \u201C15k\u201D is not a number.";
    QTest::newRow("above the bound") << "99,999,999" << false << 0.0 << rate + " must be from 0 to 1,000.";
    // "-1" is a number, so it is the range that refuses it and the message differs from the one
    // for "ten". Both ends belong to the range: "1,000" is accepted for a rate, and 0 is refused
    // for a headcount, which starts at 1.
    QTest::newRow("negative") << "-1" << false << 0.0 << rate + " must be from 0 to 1,000.";
    QTest::newRow("bound itself") << "1,000" << false << 1000.0 << "";
    QTest::newRow("whole count") << "25" << true << 25.0 << "";
    QTest::newRow("part of a worker") << "12.5" << true << 0.0 << "Headcount Needed must be a whole number.";
    QTest::newRow("no workers") << "0" << true << 0.0 << "Headcount Needed must be from 1 to 1,000.";
}

void TstUiTextAndKeys::typedNumberReadStrictly()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(double, value);
    QFETCH(QString, problem);
    const TypedNumber read = whole ? TypedNumber::read(QStringLiteral("Headcount Needed"), text, NumberRange::headcount())
                                   : TypedNumber::read(QStringLiteral("Client Billing Rate (OMR/h)"), text,
                                                       NumberRange::hourlyRate());
    // The message is compared first, so a row that should be refused fails here if the text was
    // read after all.
    QCOMPARE(read.problem, problem);
    if (problem.isEmpty())
        QCOMPARE(read.value, value);
}

CREWMARK_TEST_MAIN(TstUiTextAndKeys)
#include "tst_ui_text_and_keys.moc"
