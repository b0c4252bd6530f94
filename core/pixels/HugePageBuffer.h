#pragma once
#include <cstddef>
#include <cstdint>

// A buffer aligned to, and where the system allows backed by, huge pages:
// filling a large picture or text in fresh small pages costs a page fault
// each, and on some machines a page fault costs microseconds.
struct HugePageBuffer {
    explicit HugePageBuffer(std::size_t bytes);
    ~HugePageBuffer();
    HugePageBuffer(const HugePageBuffer&) = delete;
    HugePageBuffer& operator=(const HugePageBuffer&) = delete;
    // Hands the memory over; free it with std::free.
    std::uint8_t* Release();

    std::uint8_t* data = nullptr;
};
