#include "ui/form_dialog.h"

#include "ui/busy_button.h"
#include "ui/choice_box.h"
#include "ui/field_grid.h"
#include "ui/typed_number.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

FormDialog::FormDialog(const QString &title, const QString &confirmText, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(520);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(16);

    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setWeight(QFont::Bold);
    heading->setFont(hf);
    outer->addWidget(heading);

    // The fields scroll when they do not fit.
    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Fields narrow with the dialog (long choices are elided): never sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *fields = new FieldGrid(scroll);
    fields->setObjectName(QStringLiteral("dialogFields"));
    m_grid = fields;
    scroll->setWidget(fields);
    fields->setAutoFillBackground(false); // the dialog's own background shows through
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("dialogFailure"));
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("color: #F43F5E;"));
    m_failure->hide();
    outer->addWidget(m_failure);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setProperty("themeRole", QStringLiteral("outlined"));
    m_confirm = new BusyButton(confirmText, this);
    m_confirm->setDefault(true);
    // Busy, the button shows progress in place of its caption at the same size.
    m_confirm->setMinimumWidth(m_confirm->sizeHint().width());
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, &QObject::deleteLater);
    connect(m_confirm, &QPushButton::clicked, this, &FormDialog::confirm);
}

QString FormDialog::title() const
{
    return windowTitle();
}

void FormDialog::addField(const QString &label, QWidget *field, Width width)
{
    m_grid->add(label, field, width == Width::Full ? FieldGrid::Width::Full : FieldGrid::Width::Half);
    // The first field has the focus when the dialog opens.
    if (m_grid->fields().size() == 1)
        field->setFocus(Qt::OtherFocusReason);
}

QLineEdit *FormDialog::addText(const QString &label, const QString &initial, Width width)
{
    auto *edit = new QLineEdit(initial);
    addField(label, edit, width);
    return edit;
}

QComboBox *FormDialog::addChoice(const QString &label, const QList<Choice> &choices, const QString &current, Width width)
{
    auto *box = new ChoiceBox;
    setChoices(box, choices, current);
    addField(label, box, width);
    return box;
}

void FormDialog::setChoices(QComboBox *box, const QList<Choice> &choices, const QString &current)
{
    box->clear();
    for (const Choice &c : choices)
        box->addItem(c.label, c.value);
    int selected = box->findData(current);
    if (selected < 0 && !current.isEmpty()) {
        box->addItem(current, current);
        selected = box->count() - 1;
    }
    box->setCurrentIndex(selected);
    // Every item on display at once: the list never needs scrolling for the
    // short choice lists of the forms.
    box->setMaxVisibleItems(qMax(box->count(), 1));
}

QDateEdit *FormDialog::addDate(const QString &label, const QDate &initial, Width width)
{
    auto *edit = new QDateEdit(initial);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    addField(label, edit, width);
    return edit;
}

QLineEdit *FormDialog::addNumber(const QString &label, const QString &initial, int decimals, Width width)
{
    auto *edit = new QLineEdit(initial);
    const QString pattern = decimals > 0
                                ? QStringLiteral("-?[0-9,]*([.][0-9]{0,%1})?").arg(decimals)
                                : QStringLiteral("-?[0-9,]*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addField(label, edit, width);
    return edit;
}

void FormDialog::finishSave(bool saved, const QString &failure)
{
    setBusy(false);
    if (saved) {
        accept();
        deleteLater();
        return;
    }
    showFailure(failure);
}

void FormDialog::showFailure(const QString &text)
{
    m_failure->setText(text);
    m_failure->setVisible(!text.isEmpty());
    // The reason takes its room from the dialog, not from the fields above it.
    if (isVisible())
        fitHeight();
}

QString FormDialog::failureText() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

QString FormDialog::choiceValue(const QComboBox *box, const QString &fallback)
{
    if (!box || box->currentIndex() < 0)
        return fallback;
    const QString value = box->currentData().toString();
    return value.isEmpty() ? fallback : value;
}

void FormDialog::setValidator(std::function<QString()> validator)
{
    m_validator = std::move(validator);
}

void FormDialog::setValidator(std::function<bool()> validator)
{
    m_validator = [validator = std::move(validator)] { return validator() ? QString() : QStringLiteral(" "); };
}

QString FormDialog::requiredProblem(const QString &label)
{
    return TypedNumber::fieldName(label) + QStringLiteral(" is required.");
}

void FormDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_confirm->setBusy(busy);
    m_cancel->setEnabled(!busy);
    // The fields stay readable but cannot change under a running request.
    m_grid->setEnabled(!busy);
}

void FormDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void FormDialog::confirm()
{
    if (m_busy)
        return;
    const QString problem = m_validator ? m_validator() : QString();
    if (!problem.isEmpty()) {
        showFailure(problem.trimmed());
        return;
    }
    // The dialog stays on screen, busy, until the screen settles the request.
    showFailure({});
    setBusy(true);
    emit confirmed();
}

void FormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitHeight();
}

void FormDialog::fitHeight()
{
    if (layout())
        layout()->activate();
    const int wanted = sizeHint().height() - m_scroll->sizeHint().height() + m_grid->sizeHint().height();
    const QScreen *where = screen();
    const int room = where ? where->availableGeometry().height() - 40 : wanted;
    const int height = qMin(wanted, room);
    if (height > this->height())
        resize(width(), height);
}
