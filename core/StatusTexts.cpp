/*
 * Turns numbers and colours handed in by the caller into short texts for display. The functions
 * keep no state and can be called in any order. Those about a cell take its axis names and ranges
 * from AxisName and AxisRange, so they read as the table of cells does, and they work out shares
 * with PercentText here, at a fixed two decimals.
 */
#include "StatusTexts.h"

#include <QLocale>
#include <QStringList>

#include "CellTable.h"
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
    // currentIndex counts from 0: index 0 in a list of 12 reads "File 1 from 12".
    return QStringLiteral("File %1 from %2").arg(currentIndex + 1).arg(listCount);
}

QString ProfileText(const QString& profile) { return QStringLiteral("Colours: ") + profile; }

QString ZoomText(int percent) { return QStringLiteral("Zoom %1%").arg(percent); }

QString RegionText(const PhotoRegion& region) {
    return QStringLiteral("Region %1 x %2 at %3,%4").arg(region.Width).arg(region.Height).arg(region.X).arg(region.Y);
}

QString PercentText(std::uint64_t part, std::uint64_t total) {
    // A total of 0 gives 0.00% instead of a division by zero. part becomes a double before it is
    // scaled, so a huge count cannot overflow.
    return QString::number(total ? 100.0 * double(part) / double(total) : 0.0, 'f', 2) + QLatin1Char('%');
}

QString MarkedText(std::uint64_t marked, std::uint64_t total) {
    return QStringLiteral("Marked: %1 pixels (%2)").arg(marked).arg(PercentText(marked, total));
}

namespace {
QString RangesText(ColorSpace space, std::int32_t cell, std::int32_t resolution) {
    QStringList ranges;
    for (int axis = 0; axis < 3; ++axis)
        ranges << AxisName(space, axis) + QLatin1Char(' ') + AxisRange(space, cell, resolution, axis);
    return ranges.join(QStringLiteral(", "));
}
}  // namespace

QString CellInfoText(ColorSpace space, std::int32_t cell, std::int32_t resolution, std::uint64_t pixels,
                     std::uint64_t total, Argb drawn, Argb mean) {
    // Alpha is masked off, so 0xFF102030 and 0x00102030 count as the same colour and only one is
    // printed.
    const QString colours = mean == 0 || (mean & 0xFFFFFFu) == (drawn & 0xFFFFFFu)
                                ? HexColor(drawn)
                                : QStringLiteral("drawn %1, pixels' mean %2").arg(HexColor(drawn), HexColor(mean));
    // Each chained arg fills the lowest marker left, so the calls must stay in the order %1 to %5.
    // Inserted text must not hold a % followed by a digit; a saturation range ends in %, but a
    // comma follows it.
    return QStringLiteral("Cell %1: %2   %3   %4 pixels   %5")
        .arg(cell)
        .arg(RangesText(space, cell, resolution))
        .arg(colours)
        .arg(pixels)
        .arg(PercentText(pixels, total));
}

QString ComparedCellText(ColorSpace space, std::int32_t cell, std::int32_t resolution, std::uint64_t pixelsA,
                         std::uint64_t totalA, std::uint64_t pixelsB, std::uint64_t totalB, Argb drawn) {
    // Thousands grouped with commas whatever the desktop's language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The strings go into one arg call, which fills %2 to %7 in a single pass and does not scan
    // the inserted text for markers.
    return QStringLiteral("Cell %1: %2   %3   A %4 px %5, B %6 px %7")
        .arg(cell)
        .arg(RangesText(space, cell, resolution), HexColor(drawn), english.toString(qulonglong(pixelsA)),
             PercentText(pixelsA, totalA), english.toString(qulonglong(pixelsB)), PercentText(pixelsB, totalB));
}

QString OutsideCellText(const QString& target, std::uint64_t outside) {
    return QStringLiteral("   %1 outside %2").arg(outside).arg(target);
}

QString BeyondChromaText(std::uint64_t pixels, ColorSpace space) {
    return QStringLiteral("%1 pixels beyond chroma %2, in the outermost ring")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(qulonglong(pixels)),
             space == ColorSpace::Oklch ? QString::number(OklchChromaMax) : QString::number(LchChromaMax));
}

QString LikenessText(double intersection, double deltaE) {
    // Both values are printed unscaled, so intersection must already be in percent: 61.2 reads
    // 61.20%.
    return QStringLiteral("Intersection %1%   \u0394E00 %2")
        .arg(QString::number(intersection, 'f', 2), QString::number(deltaE, 'f', 2));
}
