#pragma once
// Visa urgency bands by the days left until a worker's visa expires: the
// workforce table colours its visa cell by them and the visa radar groups
// workers by them.

#include <QColor>
#include <QString>

enum class VisaBand { Critical, Warning, Compliant };

// d <= 30 critical (expired visas included), 31..60 warning, > 60 compliant.
VisaBand visaBandFor(int daysLeft);
QColor visaBandColour(VisaBand band);
inline QColor visaColourFor(int daysLeft) { return visaBandColour(visaBandFor(daysLeft)); }

// A visa whose days left are below 1 is expired.
inline bool isVisaExpired(int daysLeft) { return daysLeft < 1; }

// The workforce table's visa cell: "2026-11-15 (45 d)" or "2026-01-02 (Expired)".
QString visaCellText(const QString &visaExpiry, int daysLeft);
// The radar card's count: "EXPIRED" or "45 Days Left".
QString visaDaysLeftText(int daysLeft);
