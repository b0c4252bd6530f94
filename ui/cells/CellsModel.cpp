/*
 * Presents a CellTable to Qt's views through a list of row positions, so sorting reorders that
 * list and not the table. Place() derives from it the way back from cell to row and the running
 * totals. SetTable() and SortBy() both renew the list and then call Place(), so all three agree
 * before the views are told of the change. Texts and swatches are made only when data() is asked
 * for them.
 */
#include "CellsModel.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// A swatch that a selected row leaves in its true colour: the same picture
// in every mode of the icon, where a style would tint a selected one.
QIcon Swatch(Argb colour) {
    QPixmap picture(16, 12);
    picture.fill(QColor::fromRgb(colour | 0xFF000000u));
    // A one-pixel outline reaches one pixel beyond the width and height given, so 15 by 11 follows
    // the edge of the 16 by 12 picture. The temporary painter ends with this statement, before the
    // picture is used.
    QPainter(&picture).drawRect(0, 0, 15, 11);
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Active})
        icon.addPixmap(picture, mode);
    return icon;
}

}  // namespace

CellsModel::CellsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CellsModel::SetTable(CellTable table) {
    // A reset makes the views drop their indexes and selection; the sort column and direction
    // carry over to the new table.
    beginResetModel();
    table_ = std::move(table);
    shown_ = table_.Sorted(column_, order_ == Qt::DescendingOrder);
    Place();
    endResetModel();
}

void CellsModel::SortBy(CellColumn column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Whatever index a view still keeps goes with its cell.
    const QModelIndexList kept = persistentIndexList();
    // The cells must be noted before shown_ changes, as row numbers mean something else
    // afterwards. If cell 7 moves from row 0 to row 4, a kept index (0, 2) becomes (4, 2).
    std::vector<std::int32_t> keptCells;
    keptCells.reserve(std::size_t(kept.size()));
    for (const QModelIndex& index : kept)
        keptCells.push_back(CellAt(index.row()));
    column_ = column;
    order_ = order;
    shown_ = table_.Sorted(column, order == Qt::DescendingOrder);
    Place();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        moved << index(RowOf(keptCells[std::size_t(i)]), kept[i].column());
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CellsModel::Place() {
    const std::int32_t n = table_.Resolution();
    // One entry for each possible cell, -1 where no row shows it: resolution 3 gives 27. The cast
    // comes first so that the product is formed in size_t. Each row's cell number must lie below
    // this size, since it is used as an index unchecked.
    rowOf_.assign(n > 0 ? std::size_t(n) * n * n : 0, -1);
    running_.resize(shown_.size());
    std::uint64_t sum = 0;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const CellRow& row = table_.Rows()[shown_[r]];
        rowOf_[std::size_t(row.cell)] = int(r);
        sum += row.pixels;
        // Rows of 5, 3 and 2 pixels give 5, 8 and 10; after another sort the same rows give other
        // totals.
        running_[r] = sum;
    }
}

std::int32_t CellsModel::CellAt(int row) const {
    return row >= 0 && std::size_t(row) < shown_.size() ? table_.Rows()[shown_[std::size_t(row)]].cell : -1;
}

int CellsModel::RowOf(std::int32_t cell) const {
    return cell >= 0 && std::size_t(cell) < rowOf_.size() ? rowOf_[std::size_t(cell)] : -1;
}

// The table is flat: a valid parent is a cell, which has no rows beneath it.
int CellsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int CellsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : CellColumnCount; }

QVariant CellsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= shown_.size())
        return {};
    const CellRow& row = table_.Rows()[shown_[std::size_t(index.row())]];
    const auto column = CellColumn(index.column());
    const bool swatch = column == CellColumn::Drawn || column == CellColumn::Mean;
    switch (role) {
    case Qt::DisplayRole:
        // The running share depends on the row's place in the present order, so it comes from
        // running_ and not from the row. With 10 pixels in all and 8 up to this row it is 80; an
        // empty total gives 0 instead of a division by zero.
        if (column == CellColumn::Running)
            return table_.PercentText(table_.Total() ? 100.0 * double(running_[std::size_t(index.row())]) /
                                                           double(table_.Total())
                                                     : 0.0);
        return table_.Text(row, column);
    case Qt::DecorationRole:
        if (swatch) {
            const Argb colour = column == CellColumn::Drawn ? row.drawn : row.mean;
            // A colour of 0 gets no swatch.
            if (colour)
                return Swatch(colour);
        }
        return {};
    case Qt::TextAlignmentRole:
        return swatch ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CellsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= CellColumnCount)
        return {};
    const auto column = CellColumn(section);
    if (role == Qt::InitialSortOrderRole)  // counts from the most, the rest from the lowest
        return column == CellColumn::Pixels || column == CellColumn::Share ? Qt::DescendingOrder : Qt::AscendingOrder;
    return role == Qt::DisplayRole ? QVariant(table_.Header(column)) : QVariant();
}
