#include "ui/form_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

FormDialog::FormDialog(const QString &title, const QString &confirmText, QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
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
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *fields = new QWidget(scroll);
    fields->setObjectName(QStringLiteral("dialogFields"));
    m_grid = new QGridLayout(fields);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(12);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    scroll->setWidget(fields);
    fields->setAutoFillBackground(false); // the dialog's own background shows through
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setProperty("themeRole", QStringLiteral("outlined"));
    m_confirm = new QPushButton(confirmText, this);
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &FormDialog::confirm);
}

QString FormDialog::title() const
{
    return windowTitle();
}

void FormDialog::addField(const QString &label, QWidget *field, Width width)
{
    if (width == Width::Full && m_column != 0) {
        ++m_row;
        m_column = 0;
    }
    auto *box = new QWidget(m_grid->parentWidget());
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setBuddy(field);
    field->setParent(box);
    field->setAccessibleName(label);
    v->addWidget(caption);
    v->addWidget(field);
    m_grid->addWidget(box, m_row, m_column, 1, width == Width::Full ? 2 : 1);
    if (width == Width::Full || m_column == 1) {
        ++m_row;
        m_column = 0;
    } else {
        m_column = 1;
    }
}

QLineEdit *FormDialog::addText(const QString &label, const QString &initial, Width width)
{
    auto *edit = new QLineEdit(initial);
    addField(label, edit, width);
    return edit;
}

QComboBox *FormDialog::addChoice(const QString &label, const QList<Choice> &choices, const QString &current, Width width)
{
    auto *box = new QComboBox;
    for (const Choice &c : choices)
        box->addItem(c.label, c.value);
    int selected = box->findData(current);
    if (selected < 0 && !current.isEmpty()) {
        box->addItem(current, current);
        selected = box->count() - 1;
    }
    box->setCurrentIndex(selected);
    addField(label, box, width);
    return box;
}

QString FormDialog::choiceValue(const QComboBox *box, const QString &fallback)
{
    if (!box || box->currentIndex() < 0)
        return fallback;
    const QString value = box->currentData().toString();
    return value.isEmpty() ? fallback : value;
}

void FormDialog::setValidator(std::function<bool()> validator)
{
    m_validator = std::move(validator);
}

void FormDialog::confirm()
{
    if (m_validator && !m_validator())
        return;
    // Closed first: the request starts only after the dialog is gone. The
    // deletion is deferred, so handlers of confirmed() can still read the fields.
    accept();
    emit confirmed();
}
