#pragma once
// The complete look of the application for one catalogue entry: colour roles,
// the look of cards, header bar, text fields, buttons, dialogs and message bars,
// the font, and the Qt palette and style sheet that carry them to every widget.
// Built by AppTheme::getTheme; a plain value.

#include "theme/theme_option.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

struct VisualTheme {
    ThemeOption option;          // the catalogue entry it was built from
    bool isDark = true;          // brightness

    // Colour scheme roles.
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor schemeBackground, onSchemeBackground;
    QColor windowBackground;     // behind every screen (the entry's background colour)
    QColor border;               // outlines (the entry's border colour)

    // Cards: colour, corner radius and a 1-pixel outline.
    QColor cardColor;
    int cardRadius = 16;

    // Header bar.
    QColor headerBackground, headerIcon, headerTitle;
    int headerTitleSize = 18;
    qreal headerTitleLetterSpacing = 0; // in pixels

    // Text fields.
    QColor fieldFill, fieldLabel, fieldHint, fieldText;
    QColor fieldOutline, fieldFocusOutline;
    qreal fieldFocusOutlineWidth = 1.5;
    int fieldRadius = 12;
    int fieldPaddingX = 16, fieldPaddingY = 14;

    // Raised (filled) buttons.
    QColor raisedButtonBackground, raisedButtonText;
    int raisedButtonElevation = 2;
    int raisedButtonPaddingX = 20, raisedButtonPaddingY = 14;
    qreal raisedButtonLetterSpacing = 0;

    // Outlined buttons.
    QColor outlinedButtonText, outlinedButtonOutline;
    int outlinedButtonPaddingX = 18, outlinedButtonPaddingY = 14;
    int buttonRadius = 12;

    // Dialogs.
    QColor dialogBackground, dialogOutline;
    int dialogRadius = 20;

    // Message bars (floating).
    QColor messageBarBackground, messageBarText;
    int messageBarRadius = 12;

    // Text sizes shared by fields, buttons and message bars.
    int bodyTextSize = 14;

    QFont font;                  // "Segoe UI" with fallbacks
    QPalette palette;            // every colour role above mapped onto Qt's roles
    QString styleSheet;          // application-wide style sheet
};
