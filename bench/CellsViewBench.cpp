// The table of cells in a real view: 1,000,000 rows (resolution 100, every
// cell occupied) sorted by a click on each column's header, a selection of
// rows kept, until the view has painted again; and scrolling to the end.
//   QT_QPA_PLATFORM=offscreen build/rel/bench/cells_view_bench
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include "CellsModel.h"
#include "Median.h"
#include "MillionCells.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const CellCounts& counts = MillionCells();
    CellsModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(760, 560);
    view.show();
    const double made = Ms([&] {
        model.SetTable(CellTable(counts, ColorSpace::Rgb, 100));
        QApplication::processEvents();
    });
    std::printf("table of %d rows made and shown: %.1f ms\n", model.rowCount(), made);
    for (int row : {3, 4, 5, 500000})
        view.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int column = 0; column < CellColumnCount; ++column) {
        std::vector<double> times;
        for (int run = 0; run < 7; ++run)
            times.push_back(Ms([&] {
                model.SortBy(CellColumn(column), run % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
                view.viewport()->repaint();
            }));
        std::printf("sort by %-14s median %.1f ms\n", qPrintable(model.Table().Header(CellColumn(column))),
                    Median(times));
    }
    std::vector<double> scrolls;
    for (int run = 0; run < 7; ++run)
        scrolls.push_back(Ms([&] {
            view.scrollTo(model.index(run % 2 ? 0 : model.rowCount() - 1, 0));
            view.viewport()->repaint();
        }));
    std::printf("scroll from end to end: median %.1f ms\n", Median(scrolls));
    return 0;
}
