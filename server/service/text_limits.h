#pragma once

#include <QString>

// How long a text from a request may be, by its field: codes, badges,
// document and phone numbers, dates and statuses 64 characters; any other
// text (names, addresses, notes) 4,000. JsonInput::text holds every body's
// texts to it.
namespace TextLimits {

constexpr qsizetype shortText = 64;
constexpr qsizetype longText = 4000;

// The most characters the field may hold.
qsizetype maxChars(const QString &field);
// ApiError 400 naming the field when the text is longer than maxChars(field).
void require(const QString &field, const QString &text);

} // namespace TextLimits
