#pragma once

#include <QString>

#include <chrono>
#include <optional>

// How long a sign-in session lasts: it ends after `idle` without any request,
// and `lifetime` after the sign-in whatever its use.
struct SessionPolicy {
    std::chrono::seconds idle = std::chrono::hours(12);
    std::chrono::seconds lifetime = std::chrono::hours(24 * 30);

    // A duration option: a whole number followed by s, m, h or d ("45s",
    // "12h", "30d"); nothing for anything else, zero or negative included.
    static std::optional<std::chrono::seconds> parseDuration(const QString &text);
};
