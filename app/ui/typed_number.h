#pragma once
// A number typed into a form field, read strictly: the number the text writes
// or a refusal that names the field as the form labels it. Nothing is ever
// replaced by a default.
//
//   const TypedNumber rate = TypedNumber::read("Client Billing Rate (OMR/h)", billing->text(),
//                                             NumberRange::hourlyRate());
//   if (!rate.ok())
//       return rate.problem;   // "Client Billing Rate (OMR/h): “ten” is not a number."
//   worker.hourly_billing_rate = rate.value;
//
// Read: blanks around the text are ignored; an optional leading "-"; digits
// with an optional decimal point; commas as group separators only between
// groups of three digits before the decimal point ("1,200.00" is 1200,
// "12,00" is refused); no exponent, no other signs or words.

#include <QString>

#include <optional>

// What a field's number may be.
struct NumberRange {
    double min = 0;
    double max = 0;
    bool aboveMin = false;   // min itself is refused (an amount that must be more than 0)
    bool whole = false;      // only whole numbers

    // An hourly cost, billing or agreed rate: 0 to 1,000 an hour.
    static NumberRange hourlyRate() { return {0, 1000}; }
    // Workers asked for in one requisition: 1 to 1,000, whole.
    static NumberRange headcount() { return {1, 1000, false, true}; }
    // A typed money amount (credit limit): 0 to 10,000,000.
    static NumberRange amount() { return {0, 10'000'000}; }
    // A typed payment (receipt, expense): more than 0, at most 10,000,000.
    static NumberRange payment() { return {0, 10'000'000, true}; }
};

struct TypedNumber {
    double value = 0;
    QString problem;   // empty when the text was read and lies in its range

    bool ok() const { return problem.isEmpty(); }

    // The number the text writes, by the rule above; nothing when it writes none.
    static std::optional<double> parse(const QString &text);
    // The number of `label`'s text, checked against `range`. `label` is the
    // form's own label; a trailing " *" (the required mark) is left out.
    static TypedNumber read(const QString &label, const QString &text, const NumberRange &range);
    // A number written with group separators and no more decimals than it
    // needs: 1,000 / 10,000,000 / 0.5.
    static QString grouped(double value);
    // The label as refusals name it: without a trailing " *".
    static QString fieldName(const QString &label);
};
