// The table of cells in a real view: 1,000,000 rows (resolution 100, every
// cell occupied) sorted by each column, a selection of rows kept, until the
// view has painted again; and scrolling to the end. Then the same in the
// program's own Cells window: from a click on each column's header (a press
// and release on it) to the window painted again.
//   QT_QPA_PLATFORM=offscreen build/rel/bench/cells_view_bench
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include "AnsweringDialogs.h"
#include "AppContext.h"
#include "CellsModel.h"
#include "Median.h"
#include "MillionCells.h"
#include "Unit1.h"
#include "cells/CellsWindow.h"

namespace {

// Press and release on a header section, as a click reaches the view.
void Click(QWidget* widget, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

void InTheWindow(const CellCounts& counts) {
    AnsweringDialogs dialogs;
    AppContext app(dialogs);
    app.CreateForms();
    app.State.GridCounts = counts;
    app.State.Grid.Resolution = 100;
    app.State.Grid.Space = ColorSpace::Rgb;
    app.Form1->ShowCells();
    CellsWindow* window = app.Form1->CellsView;
    QApplication::processEvents();
    QTableView* table = window->Table();
    for (int row : {3, 4, 5, 500000})
        table->selectionModel()->select(window->Model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < CellColumnCount; ++column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        std::vector<double> times;
        for (int run = 0; run < 7; ++run)
            times.push_back(Ms([&] {
                Click(header->viewport(), at);
                // Until the window has painted what the click changed.
                QApplication::processEvents();
                table->viewport()->repaint();
            }));
        std::printf("window: click on %-14s to repaint, median %.1f ms\n",
                    qPrintable(window->Model()->Table().Header(CellColumn(column))), Median(times));
    }
}

}  // namespace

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
    InTheWindow(counts);
    return 0;
}
