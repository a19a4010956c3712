#include "labours_form.h"

#include "labours_numbers.h"

#include "ui/form_dialog.h"
#include "ui/typed_number.h"


const QList<Choice> &LabourForm::tradeChoices()
{
    static const QList<Choice> choices = {
        {QStringLiteral("Certified Electrician"), QStringLiteral("Certified Electrician")},
        {QStringLiteral("Structural Welder (6G)"), QStringLiteral("Structural Welder (6G)")},
        {QStringLiteral("Finishing Carpenter"), QStringLiteral("Finishing Carpenter")},
        {QStringLiteral("Mason / Plasterer"), QStringLiteral("Mason / Plasterer")},
        {QStringLiteral("Steel Fixer"), QStringLiteral("Steel Fixer")},
        {QStringLiteral("General Helper"), QStringLiteral("General Construction Helper")},
        {QStringLiteral("Heavy Equipment Operator"), QStringLiteral("Heavy Equipment Operator")},
        {QStringLiteral("HVAC Technician"), QStringLiteral("HVAC Technician")},
    };
    return choices;
}

const QList<Choice> &LabourForm::statusChoices()
{
    static const QList<Choice> choices = {
        {QStringLiteral("Available (Bench)"), QStringLiteral("Available")},
        {QStringLiteral("Deployed on Site"), QStringLiteral("Deployed")},
        {QStringLiteral("On Leave"), QStringLiteral("On Leave")},
    };
    return choices;
}

QString LabourForm::newBadgeNumber(int loadedCount, const QSet<QString> &taken)
{
    for (qint64 number = qint64(loadedCount) + 1001;; ++number) {
        const QString badge = QStringLiteral("LB-") + QString::number(number);
        if (!taken.contains(badge))
            return badge;
    }
}

LabourForm LabourForm::forNew(int loadedCount, const QSet<QString> &takenBadges, bool listLoaded)
{
    LabourForm f;
    f.badgeNo = listLoaded ? newBadgeNumber(loadedCount, takenBadges) : QString();
    f.status = defaultStatus;
    f.tradeName = defaultTrade;
    f.nationality = QStringLiteral("India");
    f.costRate = QStringLiteral("1.7");
    f.billingRate = QStringLiteral("3.5");
    f.visaExpiry = QStringLiteral("2027-12-31");
    f.campLocation = QStringLiteral("Camp Al-Mabeela");
    f.skillLevel = QStringLiteral("Skilled");
    return f;
}

LabourForm LabourForm::forEdit(const Labour &worker)
{
    LabourForm f;
    f.edited = worker;
    f.badgeNo = worker.badge_no;
    f.status = worker.status;
    f.firstName = worker.first_name;
    f.lastName = worker.last_name;
    f.tradeName = worker.trade_name;
    f.nationality = worker.nationality;
    f.costRate = shortestDecimalText(worker.hourly_cost_rate);
    f.billingRate = shortestDecimalText(worker.hourly_billing_rate);
    f.passportNo = worker.passport_no;
    f.visaExpiry = worker.visa_expiry;
    f.campLocation = worker.camp_location;
    f.skillLevel = worker.skill_level;
    f.bankCode = worker.bank_code;
    f.bankAccount = worker.bank_account;
    return f;
}

QString LabourForm::problem() const
{
    if (firstName.trimmed().isEmpty())
        return FormDialog::requiredProblem(firstNameLabel);
    for (const auto &[label, text] : {std::pair{costRateLabel, costRate}, std::pair{billingRateLabel, billingRate}}) {
        const TypedNumber rate = TypedNumber::read(label, text, NumberRange::hourlyRate());
        if (!rate.ok())
            return rate.problem;
    }
    return {};
}

Labour LabourForm::toLabour() const
{
    Labour l;
    if (edited) {
        // Fields the dialog does not show travel back unchanged.
        l = *edited;
    } else {
        l.id = 0;
        l.mobile.clear();
        l.passport_expiry.clear();
        l.national_id.clear();
        l.id_expiry.clear();
        l.notes.clear();
        l.visa_status = QStringLiteral("Valid");
    }
    l.badge_no = badgeNo.trimmed();
    l.first_name = firstName.trimmed();
    l.last_name = lastName.trimmed();
    l.nationality = nationality.trimmed();
    l.passport_no = passportNo.trimmed();
    l.visa_expiry = visaExpiry.trimmed();
    l.camp_location = campLocation.trimmed();
    // Codes as banks write them: capitals, no blanks (an IBAN is often typed in groups of four).
    l.bank_code = bankCode.simplified().remove(u' ').toUpper();
    l.bank_account = bankAccount.simplified().remove(u' ').toUpper();
    l.trade_name = tradeName;
    l.status = status;
    l.skill_level = skillLevel;
    l.hourly_cost_rate = TypedNumber::parse(costRate).value_or(0);
    l.hourly_billing_rate = TypedNumber::parse(billingRate).value_or(0);
    return l;
}
