#pragma once
#include <cstdint>
#include <vector>

#include <QAbstractTableModel>

#include "CellTable.h"

// The table of cells as Qt's views see it: a row an occupied cell, in the
// order of the column last sorted by, with the running total of that order. The rows are made once a rebuild and
// looked at only where a view asks, so a million of them scroll and sort at once.
class CellsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellsModel(QObject* parent = nullptr);

    // The rows of a new grid, in the order sorted by now.
    void SetTable(CellTable table);
    const CellTable& Table() const { return table_; }

    // Reorders the rows by a column; the views' selections are the caller's
    // to keep (they would be kept index by index, a million times over).
    void SortBy(CellColumn column, Qt::SortOrder order);
    CellColumn SortColumn() const { return column_; }
    Qt::SortOrder SortOrder() const { return order_; }

    // The cell shown in a row, and the row that shows a cell (-1: none).
    std::int32_t CellAt(int row) const;
    int RowOf(std::int32_t cell) const;
    // The table's own positions of rows of the view.
    std::uint32_t TableRowAt(int row) const { return shown_[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Place();  // rowOf_ and the running totals from shown_

    CellTable table_;
    std::vector<std::uint32_t> shown_;  // table rows in the view's order
    std::vector<std::int32_t> rowOf_;   // by cell number
    std::vector<std::uint64_t> running_;  // pixels of the rows shown up to each
    CellColumn column_ = CellColumn::Share;
    Qt::SortOrder order_ = Qt::DescendingOrder;
};
