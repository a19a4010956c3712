// Texts that stay readable and inside their space, and keys that act: the
// neutral chip on every theme, the elided label, Enter on a focused button.

#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/chip_style.h"
#include "ui/elided_label.h"
#include "ui/enter_key.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// `top` (with its alpha) laid over the opaque `under`.
QColor over(const QColor &top, const QColor &under)
{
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
    void dropDownShowsEveryItem_data();
    void dropDownShowsEveryItem();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
};

void TstUiTextAndKeys::neutralChipReadsOnEveryTheme_data()
{
    QTest::addColumn<int>("theme");
    for (int i = 0; i < 9; ++i)
        QTest::addRow("%s", qPrintable(AppTheme::option(i).name)) << i;
}

void TstUiTextAndKeys::neutralChipReadsOnEveryTheme()
{
    QFETCH(int, theme);
    global::themeNotifier.setValue(theme);
    const VisualTheme &t = AppTheme::current();
    const ChipStyle chip = ChipStyle::neutral();
    const QColor fill = over(chip.fill, t.surface);
    const QColor text = over(chip.text, fill);
    QVERIFY2(contrast(text, fill) >= 3.0, qPrintable(QString::number(contrast(text, fill))));
    global::themeNotifier.setValue(0);
}

void TstUiTextAndKeys::elidedLabelNeverWidens()
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *label = new ElidedLabel(&window);
    const QString name = QString(120, QLatin1Char('W'));
    label->setText(name);
    row->addWidget(label, 1);
    row->addWidget(new QPushButton(QStringLiteral("Process Renewal"), &window));
    QVERIFY(window.minimumSizeHint().width() < 300);
    window.resize(400, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), 400);
    QCOMPARE(label->text(), name);
    QVERIFY(label->isElided());
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), name);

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
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row < items.size(); ++row) {
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QVERIFY2(list->viewport()->rect().contains(item), qPrintable(items.at(row)));
    }
    box->hidePopup();
    qApp->setStyleSheet(QString());
}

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
    QAbstractButton *button = toolButton ? static_cast<QAbstractButton *>(new QToolButton(&window))
                                         : new QPushButton(QStringLiteral("Create Company"), &window);
    EnterKey::activates(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key(key));
    QTRY_COMPARE(clicks.count(), 1);
    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key(key));
    QTest::qWait(300);
    QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(TstUiTextAndKeys)
#include "tst_ui_text_and_keys.moc"
