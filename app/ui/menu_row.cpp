#include "ui/menu_row.h"

#include "ui/icon_font.h"
#include "ui/tint.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

QWidgetAction *MenuRow::add(QMenu *menu, const QString &iconName, const QString &text, const QColor &colour,
                            const QString &value)
{
    auto *action = new QWidgetAction(menu);
    action->setText(text);
    action->setData(value);
    auto *row = new MenuRow(iconName, text, colour, menu);
    action->setDefaultWidget(row);
    connect(row, &MenuRow::chosen, action, [menu, action] {
        action->trigger();
        menu->close();
    });
    menu->addAction(action);
    return action;
}

MenuRow::MenuRow(const QString &iconName, const QString &text, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_icon(iconName), m_text(text), m_colour(colour)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

QSize MenuRow::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(14);
    return {QFontMetrics(f).horizontalAdvance(m_text) + 16 + 20 + 12 + 24, 40};
}

void MenuRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit chosen();
}

void MenuRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void MenuRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

QColor MenuRow::shownColour() const
{
    return m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText);
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = shownColour();
    if (m_hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(palette().color(QPalette::WindowText), 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
    }
    p.setFont(IconFont::font(20));
    p.setPen(colour);
    p.drawText(QRect(16, 0, 20, height()), Qt::AlignCenter, IconFont::glyph(m_icon));
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(QRect(48, 0, width() - 56, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
