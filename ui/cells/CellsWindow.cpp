/*
 * Lists the study's occupied cells in a sortable table and keeps its selection and the study's
 * marks in step, both ways. A rebuilt study refills the table at once if the window is visible,
 * otherwise when it is next shown. Changed marks become selected rows, and rows the user selects
 * or drops become changed marks. The shared flag syncing_ keeps one direction from setting off the
 * other. Selections are carried across a sort as cell numbers, because row numbers change with the
 * order.
 */
#include "CellsWindow.h"

#include <algorithm>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include "ProgramContext.h"
#include "CellsModel.h"
#include "platform/BusyCursor.h"
#include "platform/Guard.h"

CellsWindow::CellsWindow(ProgramContext& app, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), model_(new CellsModel(this)), table_(new QTableView(this)),
      summary_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Cells"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(table_);
    layout->addWidget(summary_);
    // The model must be set before selectionModel() is connected below, since setting a model
    // gives the view a new selection model.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    // Fixed row heights: a million rows cost nothing to lay out.
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Set before the signal is connected, so showing the model's initial order does not start a
    // sort.
    header->setSortIndicator(int(model_->SortColumn()), model_->SortOrder());
    header->setStretchLastSection(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        RunGuarded(app_.dialogs, this, [&] { Sort(column, order); });
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                RunGuarded(app_.dialogs, this, [&] { SelectionChanged(selected, deselected); });
            });
    auto* copy = new QAction(QStringLiteral("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] { RunGuarded(app_.dialogs, this, [this] { Copy(); }); });
    addAction(copy);
    // This policy builds the context menu from the table's own actions, so the copy action is
    // added to the table as well as to the window.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    table_->addAction(copy);
    connect(&app_.study, &Study::Rebuilt, this, [this] { RunGuarded(app_.dialogs, this, [this] { GridRebuilt(); }); });
    connect(&app_.study, &Study::MarksChanged, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { SelectMarkedRows(); }); });
}

// Marks made while the window was hidden are shown as it opens.
void CellsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RunGuarded(app_.dialogs, this, [this] {
        // The rows come first: SelectMarkedRows() does nothing while stale_ is set, and it looks
        // the cells up in the present rows.
        if (stale_)
            Refill();
        SelectMarkedRows();
    });
}

// A hidden window only notes that its rows are out of date, so several rebuilds in a row cost one
// refill at the next show.
void CellsWindow::GridRebuilt() {
    stale_ = true;
    if (isVisible())
        Refill();
}

void CellsWindow::Refill() {
    const BusyCursor busy;
    const Study& s = app_.study;
    {
        // Selection changes that come while the rows are replaced must not be taken for the user's
        // and passed on to the marks.
        const QScopedValueRollback<bool> quiet(syncing_, true);
        model_->SetTable(s.SceneReady() || !s.GridCounts().perCell.empty()
                             ? CellTable(s.GridCounts(), s.Grid().Space, s.Grid().Resolution)
                             : CellTable());
    }
    // Cleared only after the new table is in place: if making it throws, the window stays stale
    // and tries again when next shown.
    stale_ = false;
    const CellTable& table = model_->Table();
    summary_->setText(table.Rows().empty()
                          ? QStringLiteral("No photo counted")
                          : QStringLiteral("%1 cells hold %2 pixels (%3, resolution %4)")
                                .arg(table.Rows().size())
                                .arg(table.Total())
                                .arg(QLatin1String(InfoOf(table.Space()).name))
                                .arg(table.Resolution()));
    table_->resizeColumnsToContents();
}

// Reorders the rows and selects the same cells again at their new places. A column outside the
// table is ignored; Qt's header uses -1 for no sort column.
void CellsWindow::Sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= CellColumnCount)
        return;
    const BusyCursor busy;
    // The selection goes with its cells, taken off while the rows move.
    const std::vector<std::int32_t> cells = CellsOf(table_->selectionModel()->selection());
    // Without the flag, the clearing below would reach SelectionChanged() as an empty selection
    // and wipe the study's marks.
    const QScopedValueRollback<bool> quiet(syncing_, true);
    table_->selectionModel()->clearSelection();
    model_->SortBy(CellColumn(column), order);
    // The view does not scroll after a sort, unlike when marks come from elsewhere.
    Select(cells, false);
}

void CellsWindow::SelectMarkedRows() {
    // Hidden or stale rows are caught up in showEvent(). With syncing_ set, the change comes from
    // within this window's own work, and selecting again would disturb the selection being
    // handled.
    if (!isVisible() || stale_ || syncing_)
        return;
    const MarkedCounts& marked = app_.study.A().Marked;
    std::vector<std::int32_t> cells;
    // One marked pixel is enough: a cell with 1 of its 500 pixels marked is selected like one
    // marked in full.
    for (std::size_t c = 0; c < marked.perCell.size(); ++c)
        if (marked.perCell[c] > 0)
            cells.push_back(std::int32_t(c));
    const QScopedValueRollback<bool> quiet(syncing_, true);
    Select(cells, true);
}

// Replaces the selection by the rows of these cells; cells that no row shows are left out, and an
// empty list clears it. The callers set syncing_ first, so the change is not passed back to the
// study.
void CellsWindow::Select(const std::vector<std::int32_t>& cells, bool scroll) {
    std::vector<int> rows;
    rows.reserve(cells.size());
    for (const std::int32_t cell : cells)
        if (const int row = model_->RowOf(cell); row >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // Neighbouring rows as one range each.
    QItemSelection selection;
    // Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7. This needs the sorted order, and it
    // keeps the selection to few ranges when many neighbouring rows are chosen.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model_->index(rows[i], 0), model_->index(rows[j], CellColumnCount - 1));
        i = j + 1;
    }
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (scroll && !rows.empty())
        table_->scrollTo(model_->index(rows.front(), 0));
}

// Gives the cell numbers in rising order, each once even where ranges overlap. The rows are read
// in the present order, so this must be called before a sort moves them.
std::vector<std::int32_t> CellsWindow::CellsOf(const QItemSelection& rows) const {
    std::vector<std::int32_t> cells;
    for (const QItemSelectionRange& range : rows)
        for (int row = range.top(); row <= range.bottom(); ++row)
            cells.push_back(model_->CellAt(row));
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

// Only the rows that came and went change the marks: colours marked
// elsewhere that fill part of a cell stay as they are.
void CellsWindow::SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (syncing_)
        return;
    // If the study emits MarksChanged during the calls below, SelectMarkedRows() returns at once
    // and the user's selection stands.
    const QScopedValueRollback<bool> quiet(syncing_, true);
    Study& study = app_.study;
    const BusyCursor busy;
    // With no row left selected all marks go, also those that fill only part of a cell. Otherwise
    // just the difference is sent, and only while the scene is ready.
    if (!table_->selectionModel()->hasSelection())
        study.ClearMarks();
    else if (study.SceneReady())
        study.ChangeCells(CellsOf(selected), CellsOf(deselected));
}

QString CellsWindow::SelectedCsv() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : table_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Ranges come in the order they were selected; sorting by row puts the copied lines in the
    // order seen on screen. Duplicates go too, so a row in two ranges is copied once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::uint32_t> tableRows;
    tableRows.reserve(rows.size());
    // Rows of the view are turned into the table's own positions, which WriteCsv() takes: after a
    // sort, view row 0 may be table row 12.
    for (const int row : rows)
        tableRows.push_back(model_->TableRowAt(row));
    std::ostringstream csv;
    model_->Table().WriteCsv(tableRows, csv);
    return QString::fromStdString(csv.str());
}

void CellsWindow::Copy() {
    // With nothing selected the clipboard keeps what it holds.
    if (!table_->selectionModel()->hasSelection())
        return;
    const BusyCursor busy;
    QApplication::clipboard()->setText(SelectedCsv());
}
