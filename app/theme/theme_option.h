#pragma once
// One constant entry of the colour theme catalogue.

#include <QColor>
#include <QString>

#include <array>

struct ThemeOption {
    int index;                         // position in the catalogue, the stored theme index
    QString name;                      // display name
    QString description;               // one-line description shown under the name
    QColor primaryColor;               // raised buttons, focused outlines, current-theme marks
    QColor accentColor;                // secondary colour of the scheme
    QColor backgroundColor;            // window background behind all screens
    QColor surfaceColor;               // cards, dialogs, header bar
    QColor borderColor;                // outlines of cards, fields, outlined buttons, dialogs
    bool isDark;                       // eight dark entries, one light
    std::array<QColor, 4> previewColors; // the small circles shown beside the option
};
