#include "ui/theme_chip.h"

#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/enter_key.h"
#include "ui/icon_font.h"
#include "ui/tint.h"

#include <QPainter>

ThemeChip::ThemeChip(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("themeChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    EnterKey::activates(this);
    connect(&global::themeNotifier, &global::ThemeNotifier::changed, this, &ThemeChip::follow);
    follow(global::themeNotifier.value());
}

void ThemeChip::follow(int themeIndex)
{
    const ThemeOption &option = AppTheme::option(themeIndex);
    m_index = option.index;
    setText(option.name.section(QLatin1Char(' '), 0, 0));
    setToolTip(QStringLiteral("Workspace Theme: ") + option.name + QStringLiteral(" (Click to switch)"));
    updateGeometry();
    update();
}

QSize ThemeChip::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return {QFontMetrics(f).horizontalAdvance(text()) + 10 + 10 + 6 + 16 + 6 + 12, 30};
}

void ThemeChip::paintEvent(QPaintEvent *)
{
    const ThemeOption &option = AppTheme::option(m_index);
    const QColor primary = option.primaryColor;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Focused: the border in full colour and twice as thick.
    p.setPen(hasFocus() ? QPen(primary, 2) : QPen(withOpacity(primary, 0.50), 1));
    p.setBrush(withOpacity(primary, 0.15));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    int x = 10;
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(QRectF(x, (height() - 10) / 2.0, 10, 10));
    x += 10 + 6;
    p.setFont(IconFont::font(16));
    const QColor text = palette().color(QPalette::WindowText);
    p.setPen(text);
    p.drawText(QRect(x, 0, 16, height()), Qt::AlignCenter, IconFont::glyph(QStringLiteral("palette")));
    x += 16 + 6;
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, this->text());
}
