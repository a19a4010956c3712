#include "ui/progress_circle.h"

#include <QPainter>
#include <QVariantAnimation>

ProgressCircle::ProgressCircle(const QColor &colour, int diameter, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_diameter(diameter), m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progressCircle"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ProgressCircle::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressCircle::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ProgressCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    const qreal pen = qMax(2.0, side / 10.0);
    const QRectF r((width() - side) / 2.0 + pen / 2, (height() - side) / 2.0 + pen / 2, side - pen, side - pen);
    const QColor colour = m_colour.isValid() ? m_colour : palette().color(QPalette::Highlight);
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    const int start = -m_turn->currentValue().toInt() * 16;
    p.drawArc(r, start, 270 * 16);
}

void ProgressCircle::showEvent(QShowEvent *)
{
    m_turn->start();
}

void ProgressCircle::hideEvent(QHideEvent *)
{
    m_turn->stop();
}
