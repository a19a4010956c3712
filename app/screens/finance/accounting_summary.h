#pragma once
// The seven figures of the accounting summary: the key read from the summary
// object, the caption, and the demonstration figure shown while the back end
// has not supplied one (key absent or null). Figures are shown as they come;
// none is derived from another.
//
//   for (const SummaryFigure &f : AccountingSummary::figures())
//       strip->addFigure(f.caption, formatAmount(AccountingSummary::value(summary, f)));

#include <QJsonObject>
#include <QList>
#include <QString>

struct SummaryFigure {
    QString key;
    QString caption;
    double demonstration;
};

class AccountingSummary {
public:
    static const QList<SummaryFigure> &figures();
    // The summary's number under the figure's key; a text that reads as a number
    // counts as that number; absent, null or anything else gives the demonstration figure.
    static double value(const QJsonObject &summary, const SummaryFigure &figure);
};
