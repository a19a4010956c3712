#include "ui/card_scroller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

CardScroller::CardScroller(WidthRule rule, QWidget *parent) : QScrollArea(parent), m_rule(std::move(rule))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("cardScrollerContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 24);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_card = new QFrame(content);
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setProperty("themeRole", QStringLiteral("card"));
    m_card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(32, 32, 32, 28);
    m_cardLayout->setSpacing(10);
    row->addWidget(m_card);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    setWidget(content);
    // The screen behind draws the background: the area and its content stay
    // see-through (setWidget turns background filling on).
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void CardScroller::placeCard()
{
    const int available = width();
    m_card->setFixedWidth(qMax(120, m_rule(available)));
}

void CardScroller::resizeEvent(QResizeEvent *event)
{
    placeCard();
    QScrollArea::resizeEvent(event);
}
