#include "screens/operations/invoice_pdf.h"

#include "screens/operations/invoice_figures.h"
#include "ui/amount.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr QChar kTab = u'\t';

QString fileSafe(QString name)
{
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    return name.isEmpty() ? QStringLiteral("invoice") : name;
}

} // namespace

QStringList InvoicePdf::lines(const Invoice &invoice, const QString &companyName, const QString &currency)
{
    const auto amount = [&currency](double value) { return formatAmount(value, 2, currency); };
    return {
        companyName,
        QStringLiteral("Tax Invoice: ") + invoice.invoice_no + kTab + invoice.status,
        QStringLiteral("Billed To: ") + invoice.client_name,
        QStringLiteral("Billing Period: ") + invoice.period_start + QStringLiteral(" to ") + invoice.period_end,
        QStringLiteral("Invoice Date: ") + invoice.invoice_date + QStringLiteral(" • Due: ") + invoice.due_date,
        QString(), // rule
        QStringLiteral("Manpower Hours Subtotal:") + kTab + amount(invoice.subtotal),
        QStringLiteral("Value Added Tax (") + InvoiceFigures::vatRateText(invoice.vat_rate) + QStringLiteral("% VAT):") + kTab
            + amount(invoice.vat_amount),
        QString(), // rule
        QStringLiteral("Grand Total Payable:") + kTab + amount(invoice.grand_total),
        QStringLiteral("Outstanding Balance Due:") + kTab + amount(invoice.balance_amount),
    };
}

bool InvoicePdf::paint(QPagedPaintDevice *device, const Invoice &invoice, const QString &companyName, const QString &currency)
{
    device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const int width = painter.viewport().width();
    // Gaps and rules in millimetres, whatever the device's resolution.
    const int dotsPerMm = qMax(1, int(device->logicalDpiY() / 25.4));
    const auto font = [](int points, bool bold) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(points);
        f.setBold(bold);
        return f;
    };
    const int lineGap = 3 * dotsPerMm;
    int y = 0;
    const QStringList all = lines(invoice, companyName, currency);
    for (int i = 0; i < all.size(); ++i) {
        const QString &line = all.at(i);
        if (line.isEmpty()) { // a rule across the page
            y += lineGap;
            painter.setPen(QPen(Qt::gray, qMax(1, dotsPerMm / 4)));
            painter.drawLine(0, y, width, y);
            y += lineGap;
            continue;
        }
        // The company's name and the invoice number large; the totals bold.
        const bool heading = i <= 1;
        const bool total = line.startsWith(QStringLiteral("Grand Total")) || line.startsWith(QStringLiteral("Outstanding"));
        painter.setFont(font(heading ? (i == 0 ? 18 : 15) : total ? 12 : 11, heading || total || i == 2));
        painter.setPen(Qt::black);
        const int height = painter.fontMetrics().height();
        const QRect row(0, y, width, height);
        const QString left = line.section(kTab, 0, 0);
        const QString right = line.section(kTab, 1);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, left);
        if (!right.isEmpty())
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, right);
        y += height + lineGap;
    }
    return painter.end();
}

QString InvoicePdf::write(const Invoice &invoice, const QString &companyName, const QString &currency, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Tax Invoice ") + invoice.invoice_no);
        pdf.setCreator(companyName);
        if (!paint(&pdf, invoice, companyName, currency))
            return QStringLiteral("the PDF could not be drawn");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString InvoicePdf::suggestedName(const Invoice &invoice)
{
    return fileSafe(invoice.invoice_no) + QStringLiteral(".pdf");
}
