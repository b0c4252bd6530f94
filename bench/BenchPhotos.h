#pragma once
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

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

// Smooth colours with a little noise in each channel, as a camera gives:
// some hundreds of thousands of distinct colours. Three copies, each its
// own picture, so that no verdict finds another's colours kept.
inline const std::vector<QImage>& NoisyPhotos() {
    static const std::vector<QImage> photos = [] {
        QImage noisy = CoherentPhoto().copy();
        std::mt19937 random(7);
        for (int y = 0; y < noisy.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(noisy.scanLine(y));
            for (int x = 0; x < noisy.width(); ++x) {
                const quint32 n = random();
                auto jitter = [&](int shift, int bits) {
                    const int v = int(row[x] >> shift & 0xFF) + int(n >> bits & 7) - 3;
                    return quint32(std::clamp(v, 0, 255)) << shift;
                };
                row[x] = 0xFF000000u | jitter(16, 0) | jitter(8, 3) | jitter(0, 6);
            }
        }
        return std::vector<QImage>{noisy, noisy.copy(), noisy.copy()};
    }();
    return photos;
}
