#pragma once

#include <QString>

// Whether a text is a plausible e-mail address for an account: the rule the
// desktop client signs in with (letters, digits, "_", "-" and "." before the
// "@"; dot-separated labels after it, the last of 2 to 4 characters), no
// longer than 254 characters. An account the server accepts can always be
// signed in to from the client.
bool isPlausibleEmail(const QString &text);
