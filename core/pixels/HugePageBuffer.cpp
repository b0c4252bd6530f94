#include "HugePageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t Huge = std::size_t(2) << 20;

std::size_t Rounded(std::size_t bytes) { return (std::max<std::size_t>(bytes, 1) + Huge - 1) / Huge * Huge; }

}  // namespace

HugePageBuffer::HugePageBuffer(std::size_t bytes) {
    const std::size_t rounded = Rounded(bytes);
    data = static_cast<std::uint8_t*>(std::aligned_alloc(Huge, rounded));
    if (!data)
        throw std::bad_alloc();
    ::madvise(data, rounded, MADV_HUGEPAGE);
}

void HugePageBuffer::Grow(std::size_t bytes) {
    // glibc's realloc remaps a chunk this large; its alignment to huge pages may go.
    const std::size_t rounded = Rounded(bytes);
    auto* larger = static_cast<std::uint8_t*>(std::realloc(data, rounded));
    if (!larger)
        throw std::bad_alloc();
    data = larger;
    ::madvise(data, rounded, MADV_HUGEPAGE);
}

HugePageBuffer::~HugePageBuffer() { std::free(data); }

std::uint8_t* HugePageBuffer::Release() {
    std::uint8_t* p = data;
    data = nullptr;
    return p;
}
