/*
 * Puts each change to the history list between the model's begin and end calls, so that attached
 * views stay in step with it.
 */
#include "HistoryModel.h"

void HistoryModel::Reset(HistoryList list) {
    beginResetModel();
    list_ = std::move(list);
    endResetModel();
}

void HistoryModel::Append(const QString& path) {
    const int row = int(list_.Size());
    beginInsertRows(QModelIndex(), row, row);
    list_.Append(path);
    endInsertRows();
}

// Asks drop once for each row before anything changes, so a call that removes nothing leaves the
// views' selection and scrolling alone.
void HistoryModel::RemoveWhere(const std::function<bool(qsizetype)>& drop) {
    std::vector<bool> dropped(std::size_t(list_.Size()));
    bool any = false;
    for (qsizetype i = 0; i < list_.Size(); ++i)
        any |= (dropped[std::size_t(i)] = drop(i));
    if (!any)
        return;
    beginResetModel();
    list_.RemoveWhere([&](qsizetype i) { return dropped[std::size_t(i)]; });
    endResetModel();
}

// The list is flat: a row has no children.
int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(list_.Size()); }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.Size() || role != Qt::DisplayRole)
        return QVariant();
    return list_.At(index.row());
}
