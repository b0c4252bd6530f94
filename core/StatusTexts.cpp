#include "StatusTexts.h"

#include <QStringList>

#include "ColorGrid.h"
#include "PhotoMarks.h"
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

QString RegionText(const PhotoRegion& region) {
    return QStringLiteral("Region %1 x %2 at %3,%4").arg(region.Width).arg(region.Height).arg(region.X).arg(region.Y);
}

QString PercentText(std::uint64_t part, std::uint64_t total) {
    return QString::number(total ? 100.0 * double(part) / double(total) : 0.0, 'f', 2) + QLatin1Char('%');
}

QString MarkedText(std::uint64_t marked, std::uint64_t total) {
    return QStringLiteral("Marked: %1 pixels (%2)").arg(marked).arg(PercentText(marked, total));
}

QString CellInfoText(std::int32_t cell, std::int32_t resolution, std::uint64_t pixels, std::uint64_t total) {
    const std::int32_t n = resolution;
    const std::int32_t index[3] = {cell / (n * n), cell / n % n, cell % n};
    const char* names[3] = {"R", "G", "B"};
    QStringList ranges;
    for (int k = 0; k < 3; ++k)
        ranges << QStringLiteral("%1 %2-%3")
                      .arg(QLatin1String(names[k]))
                      .arg(ChannelLow(index[k], n))
                      .arg(ChannelHigh(index[k], n));
    const Argb color = CellColor(index[0], index[1], index[2], n);
    return QStringLiteral("Cell %1: %2   #%3   %4 pixels   %5")
        .arg(cell)
        .arg(ranges.join(QStringLiteral(", ")))
        .arg(QString::number(color & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0')).toUpper())
        .arg(pixels)
        .arg(PercentText(pixels, total));
}
