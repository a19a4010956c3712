#pragma once
// The tax invoice printed to a PDF file: A4, the lines of the preview in its
// order (title and status, billed to, period, dates, subtotal, VAT, grand
// total, balance), under the company's name, amounts in the company's
// currency.

#include "models/invoice.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;

struct InvoicePdf {
    // The lines of the printed invoice, top to bottom; an amount line is
    // "caption<TAB>amount".
    static QStringList lines(const Invoice &invoice, const QString &companyName, const QString &currency);
    // Writes the PDF whole or not at all (an older file of the name stays as
    // it was). Empty when written, else the reason.
    static QString write(const Invoice &invoice, const QString &companyName, const QString &currency, const QString &path);
    // Draws the lines on an A4 page of `device` (a PDF writer or a printer).
    // False when the device could not be painted on.
    static bool paint(QPagedPaintDevice *device, const Invoice &invoice, const QString &companyName, const QString &currency);
    // The name offered when saving: the invoice number, ".pdf".
    static QString suggestedName(const Invoice &invoice);
};
