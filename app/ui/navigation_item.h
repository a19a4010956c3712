#pragma once
// One entry of the shell's side list: an icon (icon font glyph name) and a label.

#include <QString>

struct NavigationItem {
    QString icon;
    QString label;
};
