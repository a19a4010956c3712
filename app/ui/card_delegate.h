#pragma once
// Paints the entries of a card list from their Card: the card's frame, icon,
// title and detail lines, the right-hand pair of lines and the button; or a
// heading. Texts that do not fit are elided and show in full as a tooltip; the
// button and the right-hand lines keep their room whatever the title's length.
// CardList installs it; screens do not use it directly.

#include "ui/card.h"

#include <QStyledItemDelegate>

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 68;
    static constexpr int kGap = 10;            // below every card
    static constexpr int kHeadingHeight = 46;  // the heading text sits above a gap

    // Where each part of an entry sits inside the entry's rectangle.
    struct Geometry {
        QRect frame;
        QRect icon;
        QRect title;
        QRect detail;
        QRect sideTop;
        QRect sideBottom;
        QRect button;   // empty without a button
    };
    static Geometry geometry(const Card &card, const QRect &rect, const QFont &font);
    // The full text of an elided text under `pos`, or empty.
    static QString toolTipAt(const Card &card, const QRect &rect, const QFont &font, const QPoint &pos);
    // The text as drawn in its rectangle (elided when it does not fit).
    enum class Part { Title, Detail, SideTop, SideBottom, Button };
    static QString shownText(const Card &card, const QRect &rect, const QFont &font, Part part);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void buttonClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
