#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "Palette.h"

// The forms a palette is kept in: a GIMP palette, CSS custom properties,
// JSON, and CSV (the command line's own).
enum class PaletteFormat { Gpl, Css, Json, Csv };
struct PaletteFormatInfo {
    const char* ending;  // ".gpl", ".css", ".json", ".csv"; without the dot, the command line's name
    const char* title;   // "GIMP palette", "CSS", "JSON", "CSV"
};
const PaletteFormatInfo& InfoOf(PaletteFormat format);
std::optional<PaletteFormat> PaletteFormatFromId(std::string_view id);

// The palette's text in that form; name (the photo's file name) titles it.
std::string PaletteText(const Palette& palette, PaletteFormat format, const QString& name);
