#pragma once
// What the sign-in and registration screens do with a sign-in result record.

#include <QVariantMap>

class QWidget;

// True only when the record's "success" is the boolean true.
bool isSignInSuccess(const QVariantMap &result);

// Replaces the whole navigation history by the main shell, so there is no way
// back to the screen that signed in; nothing happens when `screen` is no longer shown.
void enterMainShell(QWidget *screen);
