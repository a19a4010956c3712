#include "ui/card_list.h"

#include "ui/card_delegate.h"
#include "ui/card_list_model.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

CardList::CardList(QWidget *parent) : QListView(parent)
{
    auto *delegate = new CardDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &CardDelegate::buttonClicked, this, [this](const QModelIndex &index) { emit buttonClicked(index.row()); });

    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // The cards draw their own frames over the page's background.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    verticalScrollBar()->setSingleStep(CardDelegate::kCardHeight / 2);
}

void CardList::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &CardList::fitHeight);
        connect(model, &QAbstractItemModel::rowsInserted, this, &CardList::fitHeight);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CardList::fitHeight);
        connect(model, &QAbstractItemModel::layoutChanged, this, &CardList::fitHeight);
    }
    fitHeight();
}

void CardList::setFitToContents(bool fit)
{
    m_fit = fit;
    setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (fit) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    fitHeight();
}

int CardList::contentHeight() const
{
    const auto *cards = qobject_cast<const CardListModel *>(model());
    if (!model())
        return 0;
    const int rows = model()->rowCount();
    qint64 height = 0;
    for (int row = 0; row < rows; ++row) {
        const bool heading = cards ? cards->isHeading(row)
                                   : model()->index(row, 0).data(CardListModel::HeadingRole).toBool();
        height += heading ? CardDelegate::kHeadingHeight : CardDelegate::kCardHeight + CardDelegate::kGap;
    }
    return int(qMin<qint64>(height, QWIDGETSIZE_MAX - 2 * frameWidth()));
}

void CardList::fitHeight()
{
    if (m_fit)
        setFixedHeight(contentHeight() + 2 * frameWidth());
}

void CardList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool activate = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activate && current.isValid()) {
        const Card card = current.data(CardListModel::CardRole).value<Card>();
        if (card.hasButton()) {
            emit buttonClicked(current.row());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

QModelIndex CardList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QListView::moveCursor(action, modifiers);
    if (!target.isValid() || !target.data(CardListModel::HeadingRole).toBool())
        return target;
    // Headings take no focus: go on to the nearest card in the direction of travel.
    const bool backwards = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveLeft
        || action == MoveEnd;
    const int step = backwards ? -1 : 1;
    const int rows = model()->rowCount();
    for (int row = target.row() + step; row >= 0 && row < rows; row += step) {
        const QModelIndex index = model()->index(row, 0);
        if (!index.data(CardListModel::HeadingRole).toBool())
            return index;
    }
    return currentIndex();
}

void CardList::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    // The hovered card redraws, so its button shows the pointer is over it.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        viewport()->update(visualRect(index));
        const Card card = index.data(CardListModel::CardRole).value<Card>();
        const bool onButton = card.hasButton()
            && CardDelegate::geometry(card, visualRect(index), font()).button.contains(event->position().toPoint());
        viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void CardList::wheelEvent(QWheelEvent *event)
{
    if (m_fit) {
        event->ignore();  // the page around the list scrolls
        return;
    }
    QListView::wheelEvent(event);
}

void CardList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (!m_fit || !current.isValid())
        return;
    // The focused card is kept in sight by the page that does the scrolling.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            if (area->widget() && area->widget()->isAncestorOf(this)) {
                const QRect r = visualRect(current);
                const QPoint centre = viewport()->mapTo(area->widget(), r.center());
                area->ensureVisible(centre.x(), centre.y(), 0, r.height() / 2 + 8);
            }
            break;
        }
    }
}
