#include "screens/operations/invoice_preview_dialog.h"

#include "screens/operations/invoice_figures.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/icon_font.h"
#include "ui/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont sized(QFont font, int pixelSize, bool bold)
{
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

void paint(QLabel *label, const QColor &colour)
{
    if (colour.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

} // namespace

InvoicePreviewDialog::InvoicePreviewDialog(const Invoice &invoice, QWidget *parent)
    : QDialog(parent), m_invoice(invoice)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedWidth(kWidth);
    const QString title = QStringLiteral("Tax Invoice: ") + invoice.invoice_no;
    setWindowTitle(title);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(16);

    auto *titleRow = new QHBoxLayout;
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(sized(heading->font(), 18, true));
    heading->setWordWrap(true);
    titleRow->addWidget(heading, 1);
    // The stored status as received, always in the accent colour.
    m_chip = new StatusChip(invoice.status, ChipStyle::tinted(AppTheme::info()), this);
    titleRow->addWidget(m_chip, 0, Qt::AlignVCenter);
    outer->addLayout(titleRow);

    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    outer->addLayout(m_body);

    addLine(QStringLiteral("Billed To: ") + invoice.client_name, 18, true);
    addLine(QStringLiteral("Billing Period: ") + invoice.period_start + QStringLiteral(" to ") + invoice.period_end);
    addLine(QStringLiteral("Invoice Date: ") + invoice.invoice_date + QStringLiteral(" • Due: ") + invoice.due_date);
    addRule();
    addAmountLine(QStringLiteral("Manpower Hours Subtotal:"), formatAmount(invoice.subtotal, 2), false, 0, false, {});
    addAmountLine(QStringLiteral("Value Added Tax (") + InvoiceFigures::vatRateText(invoice.vat_rate) + QStringLiteral("% VAT):"),
                  formatAmount(invoice.vat_amount, 2), false, 0, false, AppTheme::info());
    addRule();
    addAmountLine(QStringLiteral("Grand Total Payable:"), formatAmount(invoice.grand_total, 2), true, 20, true, AppTheme::good());
    addAmountLine(QStringLiteral("Outstanding Balance Due:"), formatAmount(invoice.balance_amount, 2), false, 0, true,
                  AppTheme::critical());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setProperty("themeRole", QStringLiteral("outlined"));
    m_print = new QPushButton(QStringLiteral("Print / Export Official PDF"), this);
    m_print->setIcon(IconFont::icon(QStringLiteral("print"), Qt::white));
    m_print->setDefault(true);
    buttons->addWidget(m_close);
    buttons->addWidget(m_print);
    outer->addLayout(buttons);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, [this] {
        accept();
        emit printRequested(m_invoice);
    });
}

QLabel *InvoicePreviewDialog::addLine(const QString &text, int pixelSize, bool bold, const QColor &colour)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("previewLine"));
    label->setWordWrap(true);
    label->setFont(sized(label->font(), pixelSize, bold));
    paint(label, colour);
    m_body->addWidget(label);
    return label;
}

void InvoicePreviewDialog::addAmountLine(const QString &caption, const QString &amount, bool captionBold,
                                         int amountPixelSize, bool amountBold, const QColor &amountColour)
{
    auto *row = new QHBoxLayout;
    auto *left = new QLabel(caption, this);
    left->setObjectName(QStringLiteral("previewLine"));
    left->setFont(sized(left->font(), 0, captionBold));
    auto *right = new QLabel(amount, this);
    right->setObjectName(QStringLiteral("previewLine"));
    right->setFont(sized(right->font(), amountPixelSize, amountBold));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paint(right, amountColour);
    row->addWidget(left, 1);
    row->addWidget(right);
    m_body->addLayout(row);
}

void InvoicePreviewDialog::addRule()
{
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
    m_body->addWidget(rule);
}

QStringList InvoicePreviewDialog::texts() const
{
    QStringList out{windowTitle(), m_chip->text()};
    for (int i = 0; i < m_body->count(); ++i) {
        QLayoutItem *item = m_body->itemAt(i);
        if (auto *label = qobject_cast<QLabel *>(item->widget()))
            out.append(label->text());
        else if (QLayout *row = item->layout()) {
            for (int j = 0; j < row->count(); ++j) {
                if (auto *part = qobject_cast<QLabel *>(row->itemAt(j)->widget()))
                    out.append(part->text());
            }
        }
    }
    return out;
}
