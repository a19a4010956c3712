#include "dashboard_card_grid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

DashboardCardGrid::DashboardCardGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int DashboardCardGrid::columnsFor(int width)
{
    if (width > 1100)
        return 4;
    if (width > 650)
        return 2;
    return 1;
}

QSize DashboardCardGrid::cardSizeFor(int width)
{
    const int columns = columnsFor(width);
    const int cardWidth = std::max(0, (width - spacing * (columns - 1)) / columns);
    return QSize(cardWidth, int(std::floor(cardWidth / aspectRatio)));
}

int DashboardCardGrid::heightFor(int width, int cardCount)
{
    if (cardCount <= 0)
        return 0;
    const int columns = columnsFor(width);
    const int rows = (cardCount + columns - 1) / columns;
    return rows * cardSizeFor(width).height() + (rows - 1) * spacing;
}

void DashboardCardGrid::addCard(QWidget *card)
{
    card->setParent(this);
    m_cards.append(card);
    card->show();
    placeCards();
    updateGeometry();
}

int DashboardCardGrid::heightForWidth(int width) const
{
    return heightFor(width, int(m_cards.size()));
}

QSize DashboardCardGrid::sizeHint() const
{
    const int w = std::max(width(), 300);
    return QSize(w, heightForWidth(w));
}

QSize DashboardCardGrid::minimumSizeHint() const
{
    return QSize(200, heightForWidth(std::max(width(), 200)));
}

void DashboardCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

void DashboardCardGrid::placeCards()
{
    const int columns = columnsFor(width());
    const QSize card = cardSizeFor(width());
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        m_cards[i]->setGeometry(column * (card.width() + spacing), row * (card.height() + spacing),
                                card.width(), card.height());
    }
}
