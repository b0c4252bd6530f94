#pragma once
#include <cstdint>

#include <QString>

#include "ColorSpace.h"

inline const QString ProgramName = QStringLiteral("Kelvaro");

QString MainCaption(const QString& photoPath);
QString ImageResolutionText(std::int32_t width, std::int32_t height);
QString FilePositionText(std::int32_t currentIndex, qsizetype listCount);
// "Colours: Display P3": what the photo's colour profile is.
QString ProfileText(const QString& profile);

// "Zoom 400%": how large the photo is drawn.
QString ZoomText(int percent);

struct PhotoRegion;
// "Region W x H at X,Y".
QString RegionText(const PhotoRegion& region);
// "Marked: N pixels (P%)", the share of total with two decimals.
QString MarkedText(std::uint64_t marked, std::uint64_t total);
// What a shape stands for: its cell, the values of each axis of the colour
// space it holds, the colour it is drawn in and, where that differs, the
// mean colour of its pixels (0: not known), its pixels and their share of
// total.
QString CellInfoText(ColorSpace space, std::int32_t cell, std::int32_t resolution, std::uint64_t pixels,
                     std::uint64_t total, Argb drawn, Argb mean);
// The same in a comparison: "Cell N: ranges   #RRGGBB   A 1,204 px 0.51%, B
// 310 px 0.02%", each photo's pixels in the cell and their share of its total.
QString ComparedCellText(ColorSpace space, std::int32_t cell, std::int32_t resolution, std::uint64_t pixelsA,
                         std::uint64_t totalA, std::uint64_t pixelsB, std::uint64_t totalB, Argb drawn);
// What a shape's text adds while a gamut is chosen: "   12 outside sRGB",
// the pixels of its cell outside that target.
QString OutsideCellText(const QString& target, std::uint64_t outside);
// How alike two compared photos are: "Intersection 61.20%   ΔE00 3.41".
QString LikenessText(double intersection, double deltaE);
// What a cylinder's outermost ring holds beyond its greatest chroma:
// "1,204 pixels beyond chroma 210, in the outermost ring".
QString BeyondChromaText(std::uint64_t pixels, ColorSpace space);
// A share of total as a percentage with two decimals: "4.12%".
QString PercentText(std::uint64_t part, std::uint64_t total);
