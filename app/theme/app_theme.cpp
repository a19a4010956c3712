#include "theme/app_theme.h"

#include "session/global.h"

#include <QCoreApplication>
#include <QHash>

namespace {

QColor rgba(QRgb value) { return QColor::fromRgba(value); }

// `top` at `opacity` laid over the opaque `bottom`.
QColor over(const QColor &bottom, const QColor &top, qreal opacity)
{
    const auto mix = [opacity](int b, int t) { return qRound(b + (t - b) * opacity); };
    return QColor(mix(bottom.red(), top.red()), mix(bottom.green(), top.green()), mix(bottom.blue(), top.blue()));
}

QString css(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFont themeFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("sans-serif")});
    font.setPixelSize(pixelSize);
    return font;
}

QPalette buildPalette(const VisualTheme &t)
{
    QPalette p;
    const QColor text = t.onSurface;
    const QColor disabledText = over(t.surface, t.onSurface, 0.38);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, t.windowBackground);
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        p.setColor(group, QPalette::Base, t.fieldFill);
        p.setColor(group, QPalette::AlternateBase, over(t.surface, t.onSurface, 0.03));
        p.setColor(group, QPalette::Text, disabled ? disabledText : t.fieldText);
        p.setColor(group, QPalette::PlaceholderText, t.fieldHint);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : t.outlinedButtonText);
        p.setColor(group, QPalette::BrightText, t.error);
        p.setColor(group, QPalette::Highlight, t.primary);
        p.setColor(group, QPalette::HighlightedText, t.onPrimary);
        p.setColor(group, QPalette::ToolTipBase, t.messageBarBackground);
        p.setColor(group, QPalette::ToolTipText, t.messageBarText);
        p.setColor(group, QPalette::Link, t.primary);
        p.setColor(group, QPalette::LinkVisited, t.secondary);
        p.setColor(group, QPalette::Light, over(t.surface, t.onSurface, 0.12));
        p.setColor(group, QPalette::Midlight, over(t.surface, t.onSurface, 0.08));
        p.setColor(group, QPalette::Mid, t.border);
        p.setColor(group, QPalette::Dark, t.border);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    return p;
}

// Widgets choose their look with the dynamic property "themeRole":
//   card, header, headerTitle, outlined (a QPushButton), messageBar, dialog.
QString buildStyleSheet(const VisualTheme &t)
{
    QString s;
    s += QStringLiteral("QWidget { color: %1; }\n").arg(css(t.onSurface));
    s += QStringLiteral("QMainWindow, QDialog, QStackedWidget { background-color: %1; }\n").arg(css(t.windowBackground));
    s += QStringLiteral("QDialog, *[themeRole=\"dialog\"] { background-color: %1; border: 1px solid %2; border-radius: %3px; }\n")
             .arg(css(t.dialogBackground), css(t.dialogOutline))
             .arg(t.dialogRadius);
    s += QStringLiteral("*[themeRole=\"card\"] { background-color: %1; border: 1px solid %2; border-radius: %3px; }\n")
             .arg(css(t.cardColor), css(t.border))
             .arg(t.cardRadius);
    s += QStringLiteral("*[themeRole=\"header\"] { background-color: %1; border: none; }\n").arg(css(t.headerBackground));
    s += QStringLiteral("*[themeRole=\"headerTitle\"] { color: %1; font-size: %2px; font-weight: bold; background: transparent; border: none; }\n")
             .arg(css(t.headerTitle))
             .arg(t.headerTitleSize);
    s += QStringLiteral("*[themeRole=\"headerIcon\"] { color: %1; background: transparent; border: none; }\n").arg(css(t.headerIcon));
    s += QStringLiteral("*[themeRole=\"messageBar\"] { background-color: %1; color: %2; font-size: %3px; font-weight: 600; border-radius: %4px; }\n")
             .arg(css(t.messageBarBackground), css(t.messageBarText))
             .arg(t.bodyTextSize)
             .arg(t.messageBarRadius);
    const QString fieldSelectors = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox");
    s += QStringLiteral("%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: %5px; padding: %6px %7px; font-size: %8px; selection-background-color: %9; }\n")
             .arg(fieldSelectors, css(t.fieldFill), css(t.fieldText), css(t.fieldOutline))
             .arg(t.fieldRadius)
             .arg(t.fieldPaddingY)
             .arg(t.fieldPaddingX)
             .arg(t.bodyTextSize)
             .arg(css(t.primary));
    // Qt draws whole-pixel borders: the 1.5 focused outline becomes 2 pixels, with
    // the padding one pixel less so the text does not move.
    s += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QComboBox:focus { border: 2px solid %1; padding: %2px %3px; }\n")
             .arg(css(t.fieldFocusOutline))
             .arg(t.fieldPaddingY - 1)
             .arg(t.fieldPaddingX - 1);
    // Hidden passwords show one "•" per character.
    s += QStringLiteral("QLineEdit { lineedit-password-character: 8226; }\n");
    // Drop-downs open as a list below the field with every item in view (up to
    // the drop-down's maxVisibleItems), not as a menu cut to the field's place.
    s += QStringLiteral("QComboBox { combobox-popup: 0; }\n");
    s += QStringLiteral("QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %3; selection-background-color: %4; selection-color: %5; }\n")
             .arg(css(t.surface), css(t.onSurface), css(t.border), css(t.primary), css(t.onPrimary));
    s += QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px; padding: %4px %5px; font-size: %6px; font-weight: 600; }\n")
             .arg(css(t.raisedButtonBackground), css(t.raisedButtonText))
             .arg(t.buttonRadius)
             .arg(t.raisedButtonPaddingY)
             .arg(t.raisedButtonPaddingX)
             .arg(t.bodyTextSize);
    s += QStringLiteral("QPushButton:hover { background-color: %1; }\n").arg(css(t.raisedButtonBackground.lighter(110)));
    s += QStringLiteral("QPushButton:pressed { background-color: %1; }\n").arg(css(t.raisedButtonBackground.darker(110)));
    s += QStringLiteral("QPushButton:disabled { background-color: %1; color: %2; }\n")
             .arg(css(over(t.surface, t.onSurface, 0.12)), css(over(t.surface, t.onSurface, 0.38)));
    s += QStringLiteral("QPushButton[themeRole=\"outlined\"] { background-color: transparent; color: %1; border: 1px solid %2; padding: %3px %4px; }\n")
             .arg(css(t.outlinedButtonText), css(t.outlinedButtonOutline))
             .arg(t.outlinedButtonPaddingY - 1)
             .arg(t.outlinedButtonPaddingX - 1);
    s += QStringLiteral("QPushButton[themeRole=\"outlined\"]:hover { background-color: %1; }\n").arg(css(over(t.windowBackground, t.onSurface, 0.06)));
    // The control with the keyboard focus is always marked: a 2-pixel outline in
    // the text colour, the padding one step smaller so the caption stays put.
    s += QStringLiteral("QPushButton:focus { border: 2px solid %1; padding: %2px %3px; }\n")
             .arg(css(t.onSurface))
             .arg(t.raisedButtonPaddingY - 2)
             .arg(t.raisedButtonPaddingX - 2);
    s += QStringLiteral("QPushButton[themeRole=\"outlined\"]:focus { border: 2px solid %1; padding: %2px %3px; }\n")
             .arg(css(t.onSurface))
             .arg(t.outlinedButtonPaddingY - 2)
             .arg(t.outlinedButtonPaddingX - 2);
    s += QStringLiteral("QToolButton:focus { border: 1px solid %1; border-radius: 6px; }\n").arg(css(t.onSurface));
    s += QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; padding: 6px; }\n")
             .arg(css(t.messageBarBackground), css(t.messageBarText));
    s += QStringLiteral("QHeaderView::section { background-color: %1; color: %2; border: none; border-bottom: 1px solid %3; padding: 8px; }\n")
             .arg(css(t.surface), css(t.onSurface), css(t.border));
    s += QStringLiteral("QTableView, QListView, QTreeView { background-color: %1; alternate-background-color: %2; color: %3; border: 1px solid %4; gridline-color: %4; selection-background-color: %5; selection-color: %6; }\n")
             .arg(css(t.surface), css(over(t.surface, t.onSurface, 0.03)), css(t.onSurface), css(t.border), css(t.primary), css(t.onPrimary));
    s += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; }\nQMenu::item:selected { background-color: %4; color: %5; }\n")
             .arg(css(t.surface), css(t.onSurface), css(t.border), css(t.primary), css(t.onPrimary));
    s += QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 10px 16px; border: none; }\nQTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n")
             .arg(css(over(t.surface, t.onSurface, 0.7)), css(t.primary));
    s += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; }\nQScrollBar::handle:vertical { background: %1; border-radius: 5px; min-height: 24px; }\n"
                        "QScrollBar:horizontal { background: transparent; height: 10px; }\nQScrollBar::handle:horizontal { background: %1; border-radius: 5px; min-width: 24px; }\n"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n")
             .arg(css(t.border));
    s += QStringLiteral("QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: %1; border: 1px solid %1; }\n").arg(css(t.primary));
    s += QStringLiteral("QProgressBar { border: none; background: %1; }\nQProgressBar::chunk { background: %2; }\n").arg(css(t.border), css(t.primary));
    return s;
}

VisualTheme build(const ThemeOption &o)
{
    VisualTheme t;
    t.option = o;
    t.isDark = o.isDark;
    const QColor white = rgba(0xFFFFFFFF);
    const QColor black = rgba(0xFF000000);

    t.primary = o.primaryColor;
    t.secondary = o.accentColor;
    t.onSecondary = black;
    t.surface = o.surfaceColor;
    t.windowBackground = o.backgroundColor;
    t.border = o.borderColor;
    t.cardColor = o.surfaceColor;
    t.headerBackground = o.surfaceColor;
    t.fieldHint = rgba(0xFF94A3B8);
    t.fieldOutline = o.borderColor;
    t.fieldFocusOutline = o.primaryColor;
    t.raisedButtonBackground = o.primaryColor;
    t.raisedButtonText = white;
    t.outlinedButtonOutline = o.borderColor;
    t.dialogBackground = o.surfaceColor;
    t.dialogOutline = o.borderColor;
    t.messageBarText = white;

    if (o.isDark) {
        t.onPrimary = black;
        t.error = rgba(0xFFF43F5E);
        t.onError = black;
        t.onSurface = white;
        t.schemeBackground = rgba(0xFF121212);
        t.onSchemeBackground = white;
        t.headerIcon = QColor(255, 255, 255, 179); // white at 70 %
        t.headerTitle = white;
        t.headerTitleLetterSpacing = -0.2;
        t.fieldFill = over(o.surfaceColor, white, 0.04);
        t.fieldLabel = QColor(255, 255, 255, 179);
        t.fieldText = white;
        t.raisedButtonElevation = 2;
        t.raisedButtonLetterSpacing = 0.2;
        t.outlinedButtonText = white;
        t.messageBarBackground = rgba(0xFF1E293B);
    } else {
        t.onPrimary = white;
        t.error = rgba(0xFFE53935);
        t.onError = white;
        t.onSurface = black;
        t.schemeBackground = white;
        t.onSchemeBackground = black;
        t.headerIcon = rgba(0xFF334155);
        t.headerTitle = rgba(0xFF0F172A);
        t.headerTitleLetterSpacing = 0;
        t.fieldFill = rgba(0xFFF1F5F9);
        t.fieldLabel = rgba(0xFF475569);
        t.fieldText = rgba(0xFF0F172A);
        t.raisedButtonElevation = 1;
        t.raisedButtonLetterSpacing = 0;
        t.outlinedButtonText = rgba(0xFF0F172A);
        t.messageBarBackground = rgba(0xFF0F172A);
    }
    t.font = themeFont(t.bodyTextSize);
    t.palette = buildPalette(t);
    t.styleSheet = buildStyleSheet(t);
    return t;
}

} // namespace

const ThemeOption &AppTheme::option(int index)
{
    if (index < 0 || index >= themeCatalogue.size())
        index = 0;
    return themeCatalogue.at(index);
}

VisualTheme AppTheme::getTheme(int index)
{
    return build(option(index));
}

const VisualTheme &AppTheme::current()
{
    // Fonts and palettes must not outlive the application object: the cache is
    // emptied when it goes.
    static QHash<int, VisualTheme> cache;
    static const bool cleanupRegistered = [] {
        qAddPostRoutine([] { cache.clear(); });
        return true;
    }();
    Q_UNUSED(cleanupRegistered);
    const int index = option(global::themeNotifier.value()).index;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, getTheme(index));
    return it.value();
}
