#pragma once
// The limits every path puts on a photo, defined once and without Qt: the
// command-line tool's fast path holds to them too.
#include <cstddef>
#include <cstdint>

// Largest photo any path decodes: 512 megapixels, 2 GiB as 32-bit pixels.
// Checked from the header before the picture's memory is taken.
inline constexpr std::int64_t MaxPhotoPixels = std::int64_t(512) << 20;

// The most a photo file is read: a picture of MaxPhotoPixels stored
// uncompressed at 16 bits a sample with alpha, 8 bytes a pixel (4 GiB), the
// widest any reader takes, and 64 MiB for its metadata; compressed formats
// take less.
inline constexpr std::size_t MaxPhotoFileBytes = std::size_t(MaxPhotoPixels) * 8 + (std::size_t(64) << 20);

// The most memory one photo's decoding may take, its decoder's buffers and
// the picture kept together: 4 GiB, or half the machine's memory where that
// is less. Each reader estimates its need from the header and refuses a
// file past it before its library takes the memory.
std::uint64_t DecodeMemoryBudget();
