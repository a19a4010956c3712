#include "screens/operations/wps_sif_file.h"


#include <cmath>

namespace {

// A text field: no separator, quote or line break can shift the fields after
// it; blanks run together; cut to the field's length.
QString field(const QString &text, int maxLength)
{
    QString clean = text;
    for (QChar &c : clean)
        if (c == u',' || c == u'"' || c == u';' || c.category() == QChar::Other_Control)
            c = u' ';
    return clean.simplified().left(maxLength);
}

// Rials with three decimals, halves away from zero.
QString baisa(double amount)
{
    const double rounded = std::round(amount * 1000.0) / 1000.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 3);
}

QString hoursText(double hours)
{
    return QString::number(std::round(hours * 100.0) / 100.0, 'f', 2);
}

} // namespace

WpsSifFile WpsSifFile::build(const std::vector<PayrollRow> &rows, const QDate &period)
{
    WpsSifFile file;
    QStringList lines;
    for (const PayrollRow &row : rows) {
        const QString civil = row.national_id.simplified().remove(u' ');
        const QString passport = row.passport_no.simplified().remove(u' ');
        const QString bank = row.bank_code.simplified().remove(u' ').toUpper();
        const QString account = row.bank_account.simplified().remove(u' ').toUpper();
        if ((civil.isEmpty() && passport.isEmpty()) || bank.isEmpty() || account.isEmpty()) {
            file.missing.append(QStringLiteral("%1 (%2)").arg(row.labour_name, row.badge_no));
            continue;
        }
        const bool byCivilId = !civil.isEmpty();
        const QStringList fields{
            QString::number(period.year()),
            QString::number(period.month()),
            byCivilId ? QStringLiteral("C") : QStringLiteral("P"),
            field(byCivilId ? civil : passport, 17),
            field(row.labour_name, 70),
            field(bank, 11),
            field(account, 30),
            QStringLiteral("M"),
            QString::number(qint64(std::llround(row.days_worked))),
            baisa(row.net_salary),
            baisa(row.basic_wage),
            hoursText(row.overtime_hours),
            baisa(row.ot_amount + row.allowances),
            baisa(0),
            baisa(0),
            QString(),
        };
        lines.append(fields.join(u','));
        ++file.written;
    }
    file.content = lines.isEmpty() ? QByteArray() : (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    return file;
}

QString WpsSifFile::suggestedName(const QDate &period)
{
    return QStringLiteral("wps_salary_file_%1.sif").arg(period.toString(QStringLiteral("yyyyMM")));
}
