#pragma once
#include <cmath>

#include <QImage>

// A 24-megapixel photo of smooth colours with long runs of one cell, as in a real photo.
inline const QImage& CoherentPhoto() {
    static const QImage image = [] {
        constexpr int Width = 6000, Height = 4000;
        QImage im(Width, Height, QImage::Format_ARGB32);
        for (int y = 0; y < Height; ++y) {
            auto* row = reinterpret_cast<quint32*>(im.scanLine(y));
            for (int x = 0; x < Width; ++x) {
                const int r = int(128 + 100 * std::sin(x * 0.0011 + y * 0.0003));
                const int g = int(128 + 90 * std::cos(y * 0.0013));
                const int b = int(128 + 60 * std::sin((x + y) * 0.0007));
                row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        return im;
    }();
    return image;
}
