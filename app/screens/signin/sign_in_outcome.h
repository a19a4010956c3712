#pragma once
// What the sign-in and registration screens do with a sign-in result record.

#include <QVariantMap>

// True only when the record's "success" is the boolean true.
bool isSignInSuccess(const QVariantMap &result);
