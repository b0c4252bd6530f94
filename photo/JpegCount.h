#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ColorCount.h"
#include "HugePageBuffer.h"

// Decodes a JPEG and counts its pixels into the grid at that resolution, one
// core decoding while the other counts what is decoded; no picture is kept.
// The counts do not depend on the EXIF orientation, so none is applied.
// False, with the decoder's reason, when the data cannot be decoded or the
// header claims more than MaxPhotoPixels (nothing is then allocated), and
// for a CMYK JPEG that carries a profile, which the loader converts.
bool CountJpeg(const std::uint8_t* data, std::size_t size, std::int32_t resolution, CellCounts& counts,
               std::string& error);

// False when a JPEG stream ends before its end-of-image marker. Data that is
// not a JPEG, or whose structure is unusual, is left to the decoder (true).
bool JpegLooksComplete(const std::uint8_t* data, std::size_t size);
