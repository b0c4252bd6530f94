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

#include <random>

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

// A photo that puts pixels in every cell of resolution 100, a random number
// of them (1 to 5), so that every column has something to sort.
QImage EveryCell() {
    QImage photo(2000, 1500, QImage::Format_ARGB32);
    std::mt19937 random(7);
    auto* pixel = reinterpret_cast<Argb*>(photo.bits());
    std::size_t at = 0;
    for (std::int32_t cell = 0; cell < 1000000; ++cell) {
        const Argb colour = 0xFF000000u | Argb(ChannelLow(cell / 10000, 100)) << 16 |
                            Argb(ChannelLow(cell / 100 % 100, 100)) << 8 | Argb(ChannelLow(cell % 100, 100));
        for (std::uint32_t n = 1 + random() % 2; n > 0 && at < 3000000; --n)
            pixel[at++] = colour;
    }
    for (; at < 3000000; ++at)
        pixel[at] = 0xFF000000u;
    return photo;
}

void InTheWindow() {
    AnsweringDialogs dialogs;
    AppContext app(dialogs);
    app.CreateForms();
    const QImage photo = EveryCell();
    app.study.OpenA(QStringLiteral("every-cell.png"), photo, photo, ColourProfile::Untagged());
    app.study.SetResolution(100);
    app.study.Rebuild();
    app.study.SetSceneReady(true);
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
    InTheWindow();
    return 0;
}
