#include "ui/theme_option_row.h"

#include "theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/tint.h"

#include <QPainter>

ThemeOptionRow::ThemeOptionRow(const ThemeOption &option, bool current, QWidget *parent)
    : QAbstractButton(parent), m_option(option), m_current(current)
{
    setText(option.name);
    setToolTip(option.description);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ThemeOptionRow::sizeHint() const
{
    return {520, 64};
}

void ThemeOptionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = m_option.primaryColor;
    // The text colour of the dialog's surface: white on the dark themes, and
    // still readable on the light one.
    const QColor onSurface = AppTheme::current().onSurface;

    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_current) {
        p.setPen(QPen(primary, 2));
        p.setBrush(withOpacity(primary, 0.15));
    } else {
        p.setPen(QPen(withOpacity(onSurface, underMouse() || hasFocus() ? 0.25 : 0.10), 1));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(r, 12, 12);

    // Dot, with a check mark on the current option.
    const QRectF dot(14, (height() - 28) / 2.0, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(dot);
    if (m_current) {
        p.setFont(IconFont::font(18));
        p.setPen(Qt::white);
        p.drawText(dot, Qt::AlignCenter, IconFont::glyph(QStringLiteral("check")));
    }

    // Preview circles at the right end.
    const int circle = 14;
    int x = width() - 14 - 4 * circle - 3 * 4;
    const int previewLeft = x;
    for (const QColor &c : m_option.previewColors) {
        p.setPen(QPen(withOpacity(onSurface, 0.25), 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(x, (height() - circle) / 2.0, circle, circle));
        x += circle + 4;
    }

    // Name (and tag), description.
    const int textLeft = int(dot.right()) + 12;
    const int textWidth = previewLeft - 12 - textLeft;
    QFont name = font();
    name.setPixelSize(14);
    name.setWeight(QFont::Bold);
    const QFontMetrics nfm(name);
    const QString shownName = nfm.elidedText(m_option.name, Qt::ElideRight, textWidth - (m_option.index == 0 ? 64 : 0));
    p.setFont(name);
    p.setPen(m_current ? primary : onSurface);
    const QRect nameRect(textLeft, 12, textWidth, nfm.height());
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (m_option.index == 0) {
        QFont tag = font();
        tag.setPixelSize(9);
        tag.setWeight(QFont::Bold);
        const QFontMetrics tfm(tag);
        const QString tagText = QStringLiteral("DEFAULT");
        const QRectF tagRect(textLeft + nfm.horizontalAdvance(shownName) + 8, nameRect.top() + (nameRect.height() - 16) / 2.0,
                             tfm.horizontalAdvance(tagText) + 10, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(AppTheme::deepOrange(), 0.18));
        p.drawRoundedRect(tagRect, 4, 4);
        p.setFont(tag);
        p.setPen(AppTheme::deepOrange());
        p.drawText(tagRect, Qt::AlignCenter, tagText);
    }
    QFont desc = font();
    desc.setPixelSize(11);
    p.setFont(desc);
    p.setPen(withOpacity(onSurface, 0.55));
    const QFontMetrics dfm(desc);
    p.drawText(QRect(textLeft, nameRect.bottom() + 4, textWidth, dfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               dfm.elidedText(m_option.description, Qt::ElideRight, textWidth));
}
