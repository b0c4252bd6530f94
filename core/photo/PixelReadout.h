#pragma once
#include <cstdint>
#include <optional>

#include <QString>

#include "ImageFitMapper.h"
#include "PixelView.h"

struct PixelReading {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    Argb Color = 0;
};

// The photo pixel under a point of the viewer, read in place (no copy), or
// nothing over the letterbox. Fits the mapper to the photo and the viewer
// first, as every mouse move does.
std::optional<PixelReading> ReadPixelUnder(ImageFitMapper& fit, const PixelView& photo, std::int32_t viewerWidth,
                                           std::int32_t viewerHeight, std::int32_t x, std::int32_t y);

QString CursorText(std::int32_t x, std::int32_t y);
// "#RRGGBB", the alpha left out.
QString HexColor(Argb color);
// The colour's code, then the hint.
QString ColorCodeText(Argb color);
