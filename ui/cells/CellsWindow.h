#pragma once
#include <cstdint>
#include <vector>

#include <QWidget>

struct ProgramContext;
class CellsModel;
class QItemSelection;
class QLabel;
class QTableView;

// View > Cells: the occupied cells of the grid the 3D window shows, a row
// each. Rows selected mark their cells' colours, and marks made in the
// photo or the 3D view select their rows. It follows every rebuild; while
// hidden it waits until shown. The window carries none of the main menu's
// keys, so its copy key copies rows.
class CellsWindow : public QWidget {
    Q_OBJECT
public:
    explicit CellsWindow(ProgramContext& app, QWidget* parent = nullptr);

    CellsModel* Model() const { return model_; }
    QTableView* Table() const { return table_; }
    // The selected rows, in the order shown, as CSV (the copy's text).
    QString SelectedCsv() const;
    // Edit > Copy: the selected rows to the clipboard.
    void Copy();

    // After a rebuild: the grid's cells again.
    void GridRebuilt();
    // The marks changed: their cells' rows become the selection.
    void SelectMarkedRows();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refill();
    void Sort(int column, Qt::SortOrder order);
    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // The cells of rows.
    std::vector<std::int32_t> CellsOf(const QItemSelection& rows) const;
    void Select(const std::vector<std::int32_t>& cells, bool scroll);

    ProgramContext& app_;
    CellsModel* model_;
    QTableView* table_;
    QLabel* summary_;
    bool stale_ = true;
    bool syncing_ = false;
};
