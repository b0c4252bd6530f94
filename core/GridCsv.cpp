/*
 * Builds the whole table as one string, then writes it to the stream in one go.
 */
#include "GridCsv.h"

#include <string>

void WriteGridCsv(const CellCounts& counts, std::int32_t resolution, std::ostream& out) {
    std::string text = "cell,r,g,b,pixels,share\n";
    const std::int32_t n = resolution;
    for (std::size_t i = 0; i < counts.perCell.size(); ++i) {
        const std::uint32_t c = counts.perCell[i];
        if (c == 0)
            continue;
        const auto cell = static_cast<std::int32_t>(i);
        // Undoes the cell numbering: at resolution 10, cell 234 gives r = 2, g = 234 / 10 % 10 = 3
        // and b = 4.
        text += std::to_string(cell) + ',' + std::to_string(cell / (n * n)) + ',' +
                std::to_string(cell / n % n) + ',' + std::to_string(cell % n) + ',' +
                std::to_string(c) + ',' + std::to_string(ShareOf(c, counts.total)) + '\n';
    }
    out << text;
}
