#pragma once
// A time the server keeps as ISO text in UTC, shown in this computer's time
// zone to the minute: "2026-12-18 14:05". Text that is no ISO time is shown as
// it stands; empty stays empty.

#include <QString>

QString shownTime(const QString &isoUtc);
