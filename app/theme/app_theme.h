#pragma once
// Themes of the application. The theme index lives in global::themeNotifier and is
// saved under "theme_index"; the root listens to it and restyles the running
// window (see root/varnel_labour_app.h).

#include "theme/theme_catalogue.h"
#include "theme/visual_theme.h"

#include <QCoro/QCoroTask>

class AppTheme {
public:
    // The complete theme of catalogue entry `index`; an index outside 0 to 8 gives entry 0.
    static VisualTheme getTheme(int index);

    // The theme of the current value of global::themeNotifier (cached per index).
    // Screens read colours from here, e.g. AppTheme::current().surface.
    static const VisualTheme &current();

    // The catalogue entry an index stands for (entry 0 when out of range).
    static const ThemeOption &option(int index);

    // Fixed signal colours that hold whatever the theme.
    static QColor critical() { return QColor::fromRgba(0xFFF43F5E); } // rose red
    static QColor warning() { return QColor::fromRgba(0xFFF59E0B); }  // amber
    static QColor good() { return QColor::fromRgba(0xFF10B981); }     // green
    static QColor info() { return QColor::fromRgba(0xFF06B6D4); }     // cyan
    // Panels that screens draw themselves keep the default theme's navy.
    static QColor panel() { return QColor::fromRgba(0xFF131F3D); }
    static QColor panelBorder() { return QColor::fromRgba(0xFF1E325C); }
    static QColor deepOrange() { return QColor::fromRgba(0xFFFF5722); }
};

// Widgets pick a themed look with the dynamic property "themeRole": "card",
// "header", "headerTitle", "headerIcon", "outlined" (QPushButton), "messageBar",
// "dialog". Plain QPushButtons are raised buttons.

// Switches the theme: sets global::themeNotifier to `index` at once (no clamping,
// listeners restyle before anything is stored), then stores `index` alone under
// "theme_index". A storage failure is logged as "Error saving theme preference: "
// and the theme stays switched.
QCoro::Task<> changeTheme(int index);
