#pragma once
// A table model over a screen's loaded list, shown through its column table.
//
//   m_model = new RecordTableModel<Labour>(LaboursScreen::columns(clock), this);
//   m_model->reset((co_await ApiService::getLabours()).value);    // one reset per load
//   m_model->setFilter([this](const Labour &l) { return m_filter.accepts(l); });  // keeps load order
//   m_model->refilter();                                // after m_filter (a LaboursFilter) changed
//   m_model->showRows(m_index.matching(m_filter, m_model->records()));  // rows a LabourSearchIndex found
//   const int shown = m_model->rowCount(), total = m_model->totalCount();  // "Tracking N of M"
//   const Labour &worker = m_model->at(row);            // the record of a shown row
//
// Cells are computed when drawn, so 100,000 records cost one pass per filter and
// nothing per cell until it scrolls into view.

#include "ui/column.h"
#include "ui/record_table_model_base.h"

#include <QList>
#include <vector>

template <class T>
class RecordTableModel : public RecordTableModelBase {
public:
    using Filter = std::function<bool(const T &)>;

    explicit RecordTableModel(std::vector<Column<T>> columns, QObject *parent = nullptr)
        : RecordTableModelBase(parent), m_columns(std::move(columns))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        return int(m_subset ? m_shown.size() : m_records.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    Cell cellAt(int row, int column) const override { return m_columns[size_t(column)].cell(at(row)); }
    QString columnHeader(int column) const override { return m_columns[size_t(column)].header; }
    int columnWidth(int column) const override { return m_columns[size_t(column)].width; }
    int totalCount() const override { return int(m_records.size()); }

    // The record of shown row `row`.
    const T &at(int row) const { return m_records[m_subset ? m_shown[size_t(row)] : size_t(row)]; }
    const std::vector<T> &records() const { return m_records; }

    void reset(std::vector<T> records)
    {
        beginResetModel();
        m_records = std::move(records);
        rebuildShown();
        endResetModel();
        emit countsChanged();
    }
    void reset(const QList<T> &records) { reset(std::vector<T>(records.cbegin(), records.cend())); }

    // An empty filter shows every record.
    void setFilter(Filter filter)
    {
        m_filter = std::move(filter);
        refilter();
    }
    void refilter()
    {
        beginResetModel();
        rebuildShown();
        endResetModel();
        emit countsChanged();
    }

    // Shows exactly the records at `rows` (indexes into records(), ascending),
    // as found by a search of the caller's own; it replaces any filter. The
    // next reset() shows every record again.
    void showRows(std::vector<size_t> rows)
    {
        beginResetModel();
        m_filter = {};
        m_subset = true;
        m_shown = std::move(rows);
        endResetModel();
        emit countsChanged();
    }

private:
    void rebuildShown()
    {
        m_shown.clear();
        m_subset = bool(m_filter);
        if (!m_filter)
            return;
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (m_filter(m_records[i]))
                m_shown.push_back(i);
        }
    }

    std::vector<Column<T>> m_columns;
    std::vector<T> m_records;
    std::vector<size_t> m_shown;   // the shown records, when m_subset
    Filter m_filter;
    bool m_subset = false;
};
