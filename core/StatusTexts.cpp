#include "StatusTexts.h"

#include <algorithm>

#include <QStringList>

#include "ColorGrid.h"
#include "PhotoMarks.h"
#include "PixelReadout.h"
#include "SceneBuild.h"

QString MainCaption(const QString& photoPath) {
    return ProgramName + QStringLiteral(" - ") + photoPath;
}

QString ImageResolutionText(std::int32_t width, std::int32_t height) {
    return QStringLiteral("Image resolution: %1x%2").arg(width).arg(height);
}

QString FilePositionText(std::int32_t currentIndex, qsizetype listCount) {
    return QStringLiteral("File %1 from %2").arg(currentIndex + 1).arg(listCount);
}

QString ProfileText(const QString& profile) { return QStringLiteral("Colours: ") + profile; }

QString RegionText(const PhotoRegion& region) {
    return QStringLiteral("Region %1 x %2 at %3,%4").arg(region.Width).arg(region.Height).arg(region.X).arg(region.Y);
}

QString PercentText(std::uint64_t part, std::uint64_t total) {
    return QString::number(total ? 100.0 * double(part) / double(total) : 0.0, 'f', 2) + QLatin1Char('%');
}

QString MarkedText(std::uint64_t marked, std::uint64_t total) {
    return QStringLiteral("Marked: %1 pixels (%2)").arg(marked).arg(PercentText(marked, total));
}

QString CellInfoText(ColorSpace space, std::int32_t cell, std::int32_t resolution, std::uint64_t pixels,
                     std::uint64_t total, Argb drawn, Argb mean) {
    const std::int32_t n = resolution;
    const std::int32_t index[3] = {cell / (n * n), cell / n % n, cell % n};
    auto number = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    QStringList ranges;
    switch (space) {
    case ColorSpace::Rgb: {
        const char* names[3] = {"R", "G", "B"};
        for (int k = 0; k < 3; ++k)
            ranges << QStringLiteral("%1 %2-%3")
                          .arg(QLatin1String(names[k]))
                          .arg(ChannelLow(index[k], n))
                          .arg(ChannelHigh(index[k], n));
        break;
    }
    case ColorSpace::Hsv: {
        // Hue in N steps of the circle; saturation and value, as RGB's channels, on N - 1.
        ranges << QStringLiteral("H %1-%2\u00B0").arg(number(360.0 * index[0] / n, 0), number(360.0 * (index[0] + 1) / n, 0));
        const double s0 = 100.0 * index[1] / (n - 1), s1 = std::min(100.0, 100.0 * (index[1] + 1) / (n - 1));
        ranges << QStringLiteral("S %1-%2%").arg(number(s0, 0), number(s1, 0));
        ranges << QStringLiteral("V %1-%2").arg(ChannelLow(index[2], n)).arg(ChannelHigh(index[2], n));
        break;
    }
    case ColorSpace::Lab:
    case ColorSpace::Oklab: {
        // L over 0..100 (Oklab 0..1), a and b over -128..128 (Oklab -0.4..0.4).
        const bool ok = space == ColorSpace::Oklab;
        const double span[3] = {ok ? 1.0 : 100.0, ok ? 0.8 : 256.0, ok ? 0.8 : 256.0};
        const double from[3] = {0, ok ? -0.4 : -128.0, ok ? -0.4 : -128.0};
        const char* names[3] = {"L", "a", "b"};
        const int decimals = ok ? 3 : 1;
        for (int k = 0; k < 3; ++k)
            ranges << QStringLiteral("%1 %2 to %3")
                          .arg(QLatin1String(names[k]), number(from[k] + span[k] * index[k] / n, decimals),
                               number(from[k] + span[k] * (index[k] + 1) / n, decimals));
        break;
    }
    }
    const QString colours = mean == 0 || (mean & 0xFFFFFFu) == (drawn & 0xFFFFFFu)
                                ? HexColor(drawn)
                                : QStringLiteral("drawn %1, pixels' mean %2").arg(HexColor(drawn), HexColor(mean));
    return QStringLiteral("Cell %1: %2   %3   %4 pixels   %5")
        .arg(cell)
        .arg(ranges.join(QStringLiteral(", ")))
        .arg(colours)
        .arg(pixels)
        .arg(PercentText(pixels, total));
}
