/*
 * Allocates a buffer in whole 2 MiB pages and frees it on destruction, unless Release has handed
 * it over.
 */
#include "HugePageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

HugePageBuffer::HugePageBuffer(std::size_t bytes) {
    constexpr std::size_t Huge = std::size_t(2) << 20;
    // aligned_alloc wants a multiple of the alignment; 0 bytes still take one page, 2 MiB + 1 take
    // two.
    const std::size_t rounded = (std::max<std::size_t>(bytes, 1) + Huge - 1) / Huge * Huge;
    data = static_cast<std::uint8_t*>(std::aligned_alloc(Huge, rounded));
    if (!data)
        throw std::bad_alloc();
    ::madvise(data, rounded, MADV_HUGEPAGE);
}

HugePageBuffer::~HugePageBuffer() { std::free(data); }

std::uint8_t* HugePageBuffer::Release() {
    std::uint8_t* p = data;
    data = nullptr;
    return p;
}
