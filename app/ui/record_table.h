#pragma once
// The one table view of the module screens: fixed row heights, no per-cell
// widgets, columns sized from the column table, a centred text when empty.
//
//   auto *table = new RecordTable(this);
//   table->setModel(m_model);                      // a RecordTableModel<T>
//   table->setEmptyText("No workers match your filter criteria.");
//   connect(table, &RecordTable::actionClicked, this, [this](int row, int) {
//       _openAddLabourDialog(m_model->at(row));
//   });

#include <QTableView>

class RecordTableModelBase;

class RecordTable : public QTableView {
    Q_OBJECT
public:
    explicit RecordTable(QWidget *parent = nullptr);

    // Takes a RecordTableModelBase (another model works without column widths).
    void setModel(QAbstractItemModel *model) override;

    // Drawn centred over the body while the model has no rows; empty: nothing.
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    void setRowHeight(int height);

signals:
    // The action cell (Cell::action) of shown row `row` was clicked or triggered
    // from the keyboard (Space or Enter on it).
    void actionClicked(int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Columns with a width of their own start with it; the others with
    // kMinSharedWidth. Width left over goes first to the columns whose texts
    // (in the rows on display, up to kMeasuredRows of them) are cut, as much
    // as each needs, and what is left then to the columns without a width of
    // their own. When the starting widths do not fit, the columns wider than
    // their texts give up the difference first, then every column the same
    // share of its width (cells elide) down to kMinFitShare of it; only a
    // table narrower still scrolls sideways.
    static constexpr int kMinSharedWidth = 170;
    static constexpr double kMinFitShare = 0.6;
    static constexpr int kMeasuredRows = 60;
    void applyColumnWidths();
    // The width each column's texts need in the rows on display (its header too).
    QList<int> neededWidths(int columns) const;
    QString m_emptyText;
};
