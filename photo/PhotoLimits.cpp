/*
 * Halves the physical memory and caps it at 4 GiB: 6 GiB gives 3, 16 GiB gives 4.
 */
#include "PhotoLimits.h"

#include <algorithm>

#include <unistd.h>

std::uint64_t DecodeMemoryBudget() {
    constexpr std::uint64_t Most = std::uint64_t(4) << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return Most;
    return std::min(Most, std::uint64_t(pages) * std::uint64_t(page) / 2);
}
