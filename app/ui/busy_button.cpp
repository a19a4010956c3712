#include "ui/busy_button.h"

#include "ui/progress_circle.h"

BusyButton::BusyButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), m_caption(caption), m_circle(new ProgressCircle(Qt::white, 20, this))
{
    setCursor(Qt::PointingHandCursor);
    m_circle->hide();
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_caption);
    m_circle->setVisible(busy);
    resizeEvent(nullptr);
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    if (event)
        QPushButton::resizeEvent(event);
    const QSize s = m_circle->sizeHint();
    m_circle->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}
