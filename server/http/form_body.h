#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One field of an application/x-www-form-urlencoded body ('+' is a blank,
// %XX a byte). The field's bytes must be UTF-8: ApiError 400 otherwise.
// Nothing when the body has no such field.
std::optional<QString> formField(const QByteArray &body, const QByteArray &name);
