#include "ui/record_table.h"

#include "ui/cell.h"
#include "ui/record_table_delegate.h"
#include "ui/record_table_model_base.h"

#include <QHeaderView>

#include <cmath>
#include <QKeyEvent>
#include <QPainter>

RecordTable::RecordTable(QWidget *parent) : QTableView(parent)
{
    auto *delegate = new RecordTableDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &RecordTableDelegate::actionClicked, this,
            [this](const QModelIndex &index) { emit actionClicked(index.row(), index.column()); });

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setRowHeight(fontMetrics().height() * 2 + 18);

    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(60);
}

void RecordTable::setRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(qMin(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

void RecordTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            applyColumnWidths();
            viewport()->update();
        });
        connect(model, &QAbstractItemModel::layoutChanged, this, &RecordTable::applyColumnWidths);
        connect(model, &QAbstractItemModel::columnsInserted, this, &RecordTable::applyColumnWidths);
    }
    applyColumnWidths();
}

void RecordTable::applyColumnWidths()
{
    auto *records = qobject_cast<RecordTableModelBase *>(model());
    QHeaderView *header = horizontalHeader();
    const int columns = model() ? model()->columnCount() : 0;
    int fixed = 0;
    int shared = 0;
    for (int c = 0; c < columns; ++c) {
        const int width = records ? records->columnWidth(c) : 0;
        if (width > 0)
            fixed += width;
        else
            ++shared;
    }
    const int available = viewport()->width();
    const bool roomToShare = shared == 0 || available - fixed >= shared * kMinSharedWidth;
    const int wanted = fixed + shared * kMinSharedWidth;
    if (!roomToShare) {
        // Not quite wide enough: first the columns whose texts need less than
        // their width give up the difference, in proportion; then, if that is
        // not enough, every column gives up the same share of what is left.
        QList<int> widths(columns);
        for (int c = 0; c < columns; ++c) {
            const int own = records ? records->columnWidth(c) : 0;
            widths[c] = own > 0 ? own : kMinSharedWidth;
        }
        const QList<int> needed = neededWidths(columns);
        int over = wanted - available;
        int slack = 0;
        for (int c = 0; c < columns; ++c)
            slack += qMax(0, widths[c] - qMax(needed[c], header->minimumSectionSize()));
        if (slack > 0) {
            const double part = qMin(1.0, double(over) / slack);
            for (int c = 0; c < columns; ++c) {
                const int less = int(std::ceil(qMax(0, widths[c] - qMax(needed[c], header->minimumSectionSize())) * part));
                const int taken = qMin(less, qMax(0, over));
                widths[c] -= taken;
                over -= taken;
            }
        }
        int total = 0;
        for (int w : widths)
            total += w;
        const double share = total > 0 ? double(available) / total : 1.0;
        if (over <= 0 || share >= kMinFitShare) {
            // Everything in view; the last column takes what rounding leaves.
            int used = 0;
            for (int c = 0; c < columns; ++c) {
                const int width = c == columns - 1 ? available - used : over <= 0 ? widths[c] : int(widths[c] * share);
                header->setSectionResizeMode(c, QHeaderView::Interactive);
                header->resizeSection(c, width);
                used += width;
            }
            return;
        }
    }
    if (roomToShare) {
        // Starting widths, then the spare width: first to the cut columns, as
        // much as each needs (in proportion when there is not enough), then
        // to the columns without a width of their own.
        QList<int> widths(columns);
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            const int own = records ? records->columnWidth(c) : 0;
            widths[c] = own > 0 ? own : kMinSharedWidth;
            used += widths[c];
        }
        int spare = available - used;
        const QList<int> needed = neededWidths(columns);
        int missing = 0;
        for (int c = 0; c < columns; ++c)
            missing += qMax(0, needed[c] - widths[c]);
        if (missing > 0 && spare > 0) {
            const double part = qMin(1.0, double(spare) / missing);
            for (int c = 0; c < columns; ++c) {
                const int more = int(qMax(0, needed[c] - widths[c]) * part);
                widths[c] += more;
                spare -= more;
            }
        }
        QList<int> takers;
        for (int c = 0; c < columns; ++c)
            if ((records ? records->columnWidth(c) : 0) <= 0)
                takers.append(c);
        if (takers.isEmpty() && columns > 0)
            takers.append(columns - 1);
        for (int i = 0; i < takers.size() && spare > 0; ++i) {
            const int more = spare / int(takers.size() - i);
            widths[takers[i]] += more;
            spare -= more;
        }
        for (int c = 0; c < columns; ++c) {
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            header->resizeSection(c, widths[c]);
        }
        return;
    }
    for (int c = 0; c < columns; ++c) {
        const int width = records ? records->columnWidth(c) : 0;
        if (width > 0) {
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            header->resizeSection(c, width);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            header->resizeSection(c, kMinSharedWidth);
        }
    }
}

QList<int> RecordTable::neededWidths(int columns) const
{
    QList<int> needed(columns, 0);
    QAbstractItemModel *m = model();
    if (!m)
        return needed;
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    for (int c = 0; c < columns; ++c)
        needed[c] = headerMetrics.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 24;
    const int rows = m->rowCount();
    // Only the rows in view (all of the first kMeasuredRows before the table
    // has a height): a search keystroke resets the model, and measuring rows
    // nobody sees costs more than the rest of the reset.
    const int first = qMax(0, rowAt(0));
    const int lastShown = rowAt(viewport()->height() - 1);
    const int last = qMin(qMin(rows, first + kMeasuredRows), lastShown < 0 ? rows : lastShown + 1);
    for (int r = first; r < last; ++r)
        for (int c = 0; c < columns; ++c) {
            const Cell cell = m->index(r, c).data(RecordTableModelBase::CellRole).value<Cell>();
            needed[c] = qMax(needed[c], RecordTableDelegate::contentWidth(cell, font()));
        }
    return needed;
}

void RecordTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

void RecordTable::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

void RecordTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_emptyText.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter p(viewport());
    QColor c = palette().color(QPalette::Text);
    c.setAlphaF(0.6f);
    p.setPen(c);
    p.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
}

void RecordTable::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const Cell cell = current.data(RecordTableModelBase::CellRole).value<Cell>();
        if (cell.kind == Cell::Kind::Action) {
            emit actionClicked(current.row(), current.column());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
