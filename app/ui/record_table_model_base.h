#pragma once
// The non-template half of RecordTableModel<T>: the Qt model interface over
// cells. Use RecordTableModel<T> (record_table_model.h); this base exists because
// a QObject class cannot be a template.

#include "ui/cell.h"

#include <QAbstractTableModel>

class RecordTableModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    // The whole Cell of an index, for the delegate.
    static constexpr int CellRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The cell of a shown row; row and column are in range.
    virtual Cell cellAt(int row, int column) const = 0;
    virtual QString columnHeader(int column) const = 0;
    // Starting width of a column, 0 when it shares the free width.
    virtual int columnWidth(int column) const = 0;
    // Every record loaded, whatever the filter.
    virtual int totalCount() const = 0;

signals:
    // The shown rows changed (load or filter): N of M figures can follow it.
    void countsChanged();
};
