#pragma once
// The tax-invoice preview of one invoice: its stored figures as they are, a
// status chip, "Close" and "Print / Export Official PDF". Modal, 500 wide,
// deletes itself once closed.

#include "models/invoice.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;
class StatusChip;

class InvoicePreviewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;

    explicit InvoicePreviewDialog(const Invoice &invoice, QWidget *parent = nullptr);

    const Invoice &invoice() const { return m_invoice; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *closeButton() const { return m_close; }
    StatusChip *statusChip() const { return m_chip; }
    // Every text the preview shows, top to bottom (for reading it back).
    QStringList texts() const;

signals:
    // "Print / Export Official PDF" was pressed; the dialog has closed.
    void printRequested(const Invoice &invoice);

private:
    QLabel *addLine(const QString &text, int pixelSize = 0, bool bold = false, const QColor &colour = {});
    void addAmountLine(const QString &caption, const QString &amount, bool captionBold, int amountPixelSize,
                       bool amountBold, const QColor &amountColour);
    void addRule();

    Invoice m_invoice;
    QVBoxLayout *m_body;
    StatusChip *m_chip;
    QPushButton *m_close;
    QPushButton *m_print;
};
