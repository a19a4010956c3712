#include "ui/card_list_model.h"

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case HeadingRole:
        return isHeading(index.row());
    case CardRole:
        return QVariant::fromValue(cardAt(index.row()));
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cardAt(index.row()).title;
    case Qt::AccessibleDescriptionRole: {
        const Card c = cardAt(index.row());
        QStringList parts;
        for (const QString &t : {c.detail, c.sideTop, c.sideBottom})
            if (!t.isEmpty())
                parts.append(t);
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags CardListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headings are passed over by the keyboard.
    if (isHeading(index.row()))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
