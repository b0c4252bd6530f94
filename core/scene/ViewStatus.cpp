/*
 * Formats the status bar's texts with snprintf into a local buffer, which fromUtf8 then copies
 * into a QString.
 */
#include "ViewStatus.h"

#include <cstdio>

// printf's own rounding ("%4.0f") is part of the texts, so they go through it.
QString ViewStatusLabel1(std::int32_t resolution, double scaleValue, const Vec3f& rotation) {
    char text[512];
    // The scale is cut to a whole number, so 2.9 shows as 2, while the angles are rounded. The
    // degree sign must reach fromUtf8 as UTF-8.
    std::snprintf(text, sizeof text, "Resolution=%i  Scale=%i    Rotation: X=%4.0f\u00B0, Y=%4.0f\u00B0, Z=%4.0f\u00B0",
                  resolution, static_cast<int>(scaleValue), double(rotation.X), double(rotation.Y),
                  double(rotation.Z));
    return QString::fromUtf8(text);
}

QString ViewStatusLabel2() { return QStringLiteral("Use mouse to manual rotate"); }

QString ViewStatusLabel3(double horizontalShift, double verticalShift, double distance) {
    char text[512];
    std::snprintf(text, sizeof text, "Horizontal shift=%-4.0f  Vertical shift=%-4.0f  Distance=%-4.0f",
                  horizontalShift, verticalShift, distance);
    return QString::fromUtf8(text);
}
