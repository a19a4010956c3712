#include "ui/busy_button.h"

#include "ui/enter_key.h"
#include "ui/progress_circle.h"

BusyButton::BusyButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), m_caption(caption), m_circle(new ProgressCircle(Qt::white, 20, this))
{
    setCursor(Qt::PointingHandCursor);
    EnterKey::activates(this);
    m_circle->hide();
}

void BusyButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Disabling a focused button would hand the focus to the next control in
    // the chain (a back button, a link), where a second Enter or Space would
    // act. The focus waits on the parent instead and comes back afterwards.
    if (busy && hasFocus() && parentWidget()) {
        m_hadFocus = true;
        parentWidget()->setFocus(Qt::OtherFocusReason);
    }
    setEnabled(!busy);
    setText(busy ? QString() : m_caption);
    m_circle->setVisible(busy);
    resizeEvent(nullptr);
    if (!busy && m_hadFocus) {
        m_hadFocus = false;
        if (parentWidget() && parentWidget()->hasFocus())
            setFocus(Qt::OtherFocusReason);
    }
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    if (event)
        QPushButton::resizeEvent(event);
    const QSize s = m_circle->sizeHint();
    m_circle->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}
