#pragma once
// Draws every cell of a record table from its Cell (text, second line, colour,
// weight, chip, action icon). RecordTable installs it; screens do not use it
// directly.

#include <QStyledItemDelegate>

struct Cell;

class RecordTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where an action cell's icon button sits inside the cell's rectangle.
    static QRect actionRect(const QRect &cellRect);
    // The width a cell needs to show its texts whole, padding included.
    static int contentWidth(const Cell &cell, const QFont &font);

signals:
    void actionClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
