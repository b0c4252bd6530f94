// The table of cells at resolution 100 with every one of its 1,000,000 cells
// occupied: made from the counts, and sorted by a column click, as the
// table's model does it (the rows' order and the row of each cell).
#include <benchmark/benchmark.h>

#include "CellTable.h"
#include "CellsModel.h"
#include "MillionCells.h"

namespace {

void MakeTable(benchmark::State& state) {
    for (auto _ : state) {
        CellTable table(MillionCells(), ColorSpace::Rgb, 100);
        benchmark::DoNotOptimize(table.Rows().data());
    }
}
BENCHMARK(MakeTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on a column's header: the model's whole sort.
void SortByColumn(benchmark::State& state) {
    CellsModel model;
    model.SetTable(CellTable(MillionCells(), ColorSpace::Rgb, 100));
    const auto column = CellColumn(state.range(0));
    bool descending = false;
    for (auto _ : state) {
        model.SortBy(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
        benchmark::DoNotOptimize(model.CellAt(0));
    }
}
BENCHMARK(SortByColumn)
    ->Arg(int(CellColumn::Share))
    ->Arg(int(CellColumn::Cell))
    ->Arg(int(CellColumn::Axis2))
    ->Arg(int(CellColumn::Mean))
    ->ArgNames({"column"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
