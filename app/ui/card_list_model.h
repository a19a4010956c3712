#pragma once
// The model half of a card list: one row per heading or card, in list order.
// A screen's model says how many rows there are, which of them are headings
// (cheaply: the view asks for every row when it lays the list out) and what a
// row shows; the Card is made only when the row is drawn or asked for.

#include "ui/card.h"

#include <QAbstractListModel>

class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int CardRole = Qt::UserRole + 1;    // the whole Card
    static constexpr int HeadingRole = Qt::UserRole + 2; // bool

    using QAbstractListModel::QAbstractListModel;

    virtual bool isHeading(int row) const = 0;
    // What row `row` (in range) shows.
    virtual Card cardAt(int row) const = 0;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
