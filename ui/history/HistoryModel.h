#pragma once
#include <functional>

#include <QAbstractListModel>

#include "HistoryList.h"

// The history window's list as a model over the history itself: each row
// decoded only when the view draws it, so a list of millions costs the view
// nothing per entry.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    const HistoryList& List() const { return list_; }
    void Reset(HistoryList list);
    void Append(const QString& path);
    // Rows for which drop(row) holds taken out, in one change.
    void RemoveWhere(const std::function<bool(qsizetype)>& drop);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    HistoryList list_;
};
