#pragma once
#include <cstdint>

// Maps a point of the viewer to a pixel of the photo shown fitted into the
// whole viewer, aspect ratio kept, centred. The viewer draws the photo in
// exactly this rectangle.
class ImageFitMapper {
public:
    void SetImageSize(std::int32_t width, std::int32_t height);
    void FitInto(std::int32_t viewWidth, std::int32_t viewHeight);
    void ViewToImage(std::int32_t x, std::int32_t y, std::int32_t& pixelX, std::int32_t& pixelY) const;

    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t ViewWidth = 0;
    std::int32_t ViewHeight = 0;
    std::int32_t FitWidth = 0;
    std::int32_t FitHeight = 0;
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    double AspectRatio = 0.0;
};
