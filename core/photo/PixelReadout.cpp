/*
 * Reads the photo pixel under a viewer point through the mapper, which it leaves set to this photo
 * and viewer, and formats positions and colours as text for display.
 */
#include "PixelReadout.h"

std::optional<PixelReading> ReadPixelUnder(ImageFitMapper& fit, const PixelView& photo, std::int32_t viewerWidth,
                                           std::int32_t viewerHeight, std::int32_t x, std::int32_t y) {
    fit.SetImageSize(photo.width, photo.height);
    fit.FitInto(viewerWidth, viewerHeight);
    PixelReading r;
    fit.ViewToImage(x, y, r.X, r.Y);
    // Checked before the read, as pixel() itself checks neither range nor null.
    if (r.X < 0 || r.X >= photo.width || r.Y < 0 || r.Y >= photo.height || !photo.bits)
        return std::nullopt;
    r.Color = photo.pixel(r.X, r.Y);
    return r;
}

QString CursorText(std::int32_t x, std::int32_t y) { return QStringLiteral("Cursor: %1,%2").arg(x).arg(y); }

QString HexColor(Argb color) {
    // Padding keeps leading zeros: 0xFF000A0B becomes "a0b", then "#000A0B".
    return QLatin1Char('#') + QString::number(color & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

QString ColorCodeText(Argb color) {
    return HexColor(color) + QStringLiteral("  Move cursor to interesting color to blink shape on [3D color distribution]");
}
