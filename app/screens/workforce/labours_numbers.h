#pragma once
// Number texts of the register screens: the lenient reading of a number typed
// into a dialog field, and the shortest decimal form a number is shown in when
// a field or figure is filled from a stored value.

#include <QString>

// The text read as a decimal number (blanks around it ignored, exponent
// allowed); `fallback` when it is not a finite number ("15k", "", "abc", "inf").
double parseNumberOr(const QString &text, double fallback);

// The shortest text that reads back as the same number, with ".0" for whole
// numbers: 2.0, 1.75, 0.1, 1000000.0; very large or very small numbers in
// exponent form (1e+21, 1e-7).
QString shortestDecimalText(double value);
