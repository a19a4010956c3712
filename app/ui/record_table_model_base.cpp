#include "ui/record_table_model_base.h"

#include <QBrush>
#include <QFont>

QVariant RecordTableModelBase::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const Cell c = cellAt(index.row(), index.column());
        return c.kind == Cell::Kind::Action ? QString() : c.text;
    }
    case Qt::ToolTipRole: {
        const Cell c = cellAt(index.row(), index.column());
        if (c.kind == Cell::Kind::Action)
            return c.text;
        return c.secondLine.isEmpty() ? c.text : c.text + QLatin1Char('\n') + c.secondLine;
    }
    case Qt::ForegroundRole: {
        const Cell c = cellAt(index.row(), index.column());
        if (c.kind == Cell::Kind::Chip)
            return QBrush(c.chipStyle.text);
        return c.colour.isValid() ? QVariant(QBrush(c.colour)) : QVariant();
    }
    case CellRole:
        return QVariant::fromValue(cellAt(index.row(), index.column()));
    default:
        return {};
    }
}

QVariant RecordTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return columnHeader(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags RecordTableModelBase::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
