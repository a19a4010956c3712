#include "ui/status_chip.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadX = 10;
constexpr int kPadY = 3;

QFont chipFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(10, font.pixelSize() - 1));
    else
        font.setPointSizeF(qMax(7.5, font.pointSizeF() - 1));
    return font;
}
} // namespace

StatusChip::StatusChip(const QString &text, const ChipStyle &style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::setChip(const QString &text, const ChipStyle &style)
{
    m_text = text;
    m_style = style;
    updateGeometry();
    update();
}

QSize StatusChip::sizeHint() const
{
    return chipSize(m_text, font());
}

QSize StatusChip::chipSize(const QString &text, const QFont &font)
{
    const QFontMetrics fm(chipFont(font));
    // One pixel of slack: the text must not be elided by its own rounding.
    return {fm.horizontalAdvance(text) + 2 * kPadX + 2, fm.height() + 2 * kPadY};
}

void StatusChip::paint(QPainter *painter, const QRect &bounds, const QString &text, const ChipStyle &style,
                       const QFont &font)
{
    const QFont f = chipFont(font);
    const QFontMetrics fm(f);
    QSize size = chipSize(text, font);
    size.setWidth(qMin(size.width(), bounds.width()));
    size.setHeight(qMin(size.height(), bounds.height()));
    const QRect chip(bounds.left(), bounds.top() + (bounds.height() - size.height()) / 2, size.width(), size.height());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    painter->setPen(QPen(style.border, 1));
    painter->setBrush(style.fill);
    painter->drawRoundedRect(r, radius, radius);
    painter->setFont(f);
    painter->setPen(style.text);
    const QString shown = fm.elidedText(text, Qt::ElideRight, chip.width() - 2 * kPadX + 2);
    painter->drawText(chip, Qt::AlignCenter, shown);
    painter->restore();
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(&p, rect(), m_text, m_style, font());
}
