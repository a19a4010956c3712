#include "ui/navigation_button.h"

#include "theme/app_theme.h"
#include "ui/enter_key.h"
#include "ui/icon_font.h"
#include "ui/tint.h"

#include <QPainter>

namespace {
const QColor kMarkedIcon = QColor::fromRgba(0xFFFF7043);
}

NavigationButton::NavigationButton(const NavigationItem &item, Shape shape, QWidget *parent)
    : QAbstractButton(parent), m_item(item), m_shape(shape)
{
    setText(item.label);
    setToolTip(item.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    EnterKey::activates(this);
    setSizePolicy(shape == Shape::SideRow ? QSizePolicy::Expanding : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavigationButton::setMarked(bool marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    update();
}

QSize NavigationButton::sizeHint() const
{
    return m_shape == Shape::SideRow ? QSize(214, 40) : QSize(72, 58);
}

void NavigationButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void NavigationButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void NavigationButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont label = font();
    label.setPixelSize(m_shape == Shape::SideRow ? 13 : 11);

    if (m_shape == Shape::SideRow) {
        const QRectF r = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (m_marked || m_hover || hasFocus()) {
            p.setPen(hasFocus() ? QPen(kMarkedIcon, 1.5) : QPen(Qt::NoPen));
            p.setBrush(m_marked ? withOpacity(AppTheme::deepOrange(), 0.15) : withOpacity(Qt::white, 0.05));
            p.drawRoundedRect(r, 10, 10);
        }
        const QRect iconRect(int(r.left()) + 12, 0, 22, height());
        p.setFont(IconFont::font(20));
        p.setPen(m_marked ? kMarkedIcon : withOpacity(Qt::white, 0.60));
        p.drawText(iconRect, Qt::AlignCenter, IconFont::glyph(m_item.icon));
        label.setWeight(m_marked ? QFont::Bold : QFont::Normal);
        p.setFont(label);
        p.setPen(m_marked ? QColor(Qt::white) : withOpacity(Qt::white, 0.70));
        const QRect textRect(iconRect.right() + 12, 0, int(r.right()) - iconRect.right() - 16, height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(label).elidedText(m_item.label, Qt::ElideRight, textRect.width()));
        return;
    }

    const QColor colour = m_marked ? kMarkedIcon : withOpacity(Qt::white, 0.54);
    if (m_hover || hasFocus()) {
        p.setPen(hasFocus() ? QPen(kMarkedIcon, 1.5) : QPen(Qt::NoPen));
        p.setBrush(withOpacity(Qt::white, 0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 10, 10);
    }
    p.setFont(IconFont::font(22));
    p.setPen(colour);
    p.drawText(QRect(0, 6, width(), 26), Qt::AlignCenter, IconFont::glyph(m_item.icon));
    label.setWeight(m_marked ? QFont::DemiBold : QFont::Normal);
    p.setFont(label);
    p.drawText(QRect(0, 34, width(), height() - 36), Qt::AlignHCenter | Qt::AlignTop, m_item.label);
}
