#pragma once
// The nine colour themes, in index order: eight dark, the last one light.

#include "theme/theme_option.h"

#include <QList>

extern const QList<ThemeOption> themeCatalogue;
