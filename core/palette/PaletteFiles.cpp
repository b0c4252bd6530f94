/*
 * Turns a finished palette into text in one of four forms, and finds a form by its short name.
 * PaletteText picks the writer, and the writers walk the swatches in stored order, so the ranking
 * made with the palette carries over into the text. Hex and Percent keep the spelling of colours
 * and shares alike between forms, and OneLine fits a name into the GIMP and CSS text. Nothing here
 * keeps state or opens a file: the caller gets a string.
 */
#include "PaletteFiles.h"

#include <cmath>
#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::string Hex(Argb c) {
    // The hash, six digits and the closing null fill the eight bytes exactly. The mask drops
    // alpha, which would need two more digits: 0xFF0A0B0C gives #0A0B0C.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(c & 0xFFFFFFu));
    return text;
}

std::string Percent(double share) {
    // For a share of 0 to 1 the longest text is 100.00%, well within the buffer; 0.25 gives
    // 25.00%.
    char text[16];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100);
    return text;
}

// A name on one line of a text format: no line breaks or other controls,
// and nothing that would end a CSS comment.
std::string OneLine(const QString& name) {
    QString line;
    for (const QChar ch : name)
        line += ch.category() == QChar::Other_Control ? QLatin1Char(' ') : ch;
    return line.replace(QStringLiteral("*/"), QStringLiteral("* /")).toStdString();
}

std::string Gpl(const Palette& palette, const QString& name) {
    std::string out = "GIMP Palette\nName: " + OneLine(name) + "\nColumns: " +
                      std::to_string(palette.swatches.size()) + "\n#\n";
    char line[64];
    for (const Swatch& s : palette.swatches) {
        // Channels are padded to three places, so 0xFF8000 starts its line with 255 128   0. What
        // follows the tab is the entry's name in a GIMP palette.
        std::snprintf(line, sizeof line, "%3u %3u %3u\t", unsigned(s.colour >> 16 & 0xFF), unsigned(s.colour >> 8 & 0xFF),
                      unsigned(s.colour & 0xFF));
        out += line + Hex(s.colour) + ' ' + Percent(s.share) + '\n';
    }
    return out;
}

std::string Css(const Palette& palette, const QString& name) {
    std::string out = "/* Main colours of " + OneLine(name) + ", largest share first */\n:root {\n";
    for (std::size_t i = 0; i < palette.swatches.size(); ++i) {
        // Properties count from 1, so the first swatch gives --colour-1 and --colour-1-share.
        const std::string n = std::to_string(i + 1);
        out += "  --colour-" + n + ": " + Hex(palette.swatches[i].colour) + ";\n";
        out += "  --colour-" + n + "-share: " + Percent(palette.swatches[i].share) + ";\n";
    }
    return out + "}\n";
}

std::string Json(const Palette& palette, const QString& name) {
    QJsonArray swatches;
    for (const Swatch& s : palette.swatches) {
        const Argb c = s.colour;
        // Rounded as the other forms print them, so that every form says the same.
        auto rounded = [](double v, int places) { return std::round(v * std::pow(10, places)) / std::pow(10, places); };
        // QJsonObject keeps its keys sorted, so the text does not follow the order written here.
        // Pixel counts go in as doubles, which are exact up to 2^53.
        swatches.append(QJsonObject{{"hex", QString::fromStdString(Hex(c))},
                                    {"r", int(c >> 16 & 0xFF)},
                                    {"g", int(c >> 8 & 0xFF)},
                                    {"b", int(c & 0xFF)},
                                    {"pixels", double(s.pixels)},
                                    {"share", rounded(s.share, 6)},
                                    {"oklch", QJsonObject{{"l", rounded(s.L, 4)}, {"c", rounded(s.C, 4)},
                                                          {"h", rounded(s.h, 2)}}}});
    }
    // The name needs no OneLine here, since QJsonDocument escapes quotes and control characters
    // itself.
    const QJsonObject root{{"photo", name}, {"colours", swatches}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

std::string Csv(const Palette& palette) {
    std::string out = "swatch,hex,r,g,b,pixels,share,L,C,h\n";
    char line[160];
    for (std::size_t i = 0; i < palette.swatches.size(); ++i) {
        const Swatch& s = palette.swatches[i];
        std::snprintf(line, sizeof line, "%zu,%s,%u,%u,%u,%llu,%.6f,%.4f,%.4f,%.2f\n", i + 1, Hex(s.colour).c_str(),
                      unsigned(s.colour >> 16 & 0xFF), unsigned(s.colour >> 8 & 0xFF), unsigned(s.colour & 0xFF),
                      (unsigned long long)s.pixels, s.share, s.L, s.C, s.h);
        out += line;
    }
    return out;
}

}  // namespace

namespace {
constexpr PaletteFormat Formats[] = {PaletteFormat::Gpl, PaletteFormat::Css, PaletteFormat::Json, PaletteFormat::Csv};
// Indexed by the enum's value in InfoOf, so the entries must stay in the order of PaletteFormat; a
// new format needs a place here and in Formats.
constexpr PaletteFormatInfo Infos[] = {
    {".gpl", "GIMP palette"}, {".css", "CSS"}, {".json", "JSON"}, {".csv", "CSV"}};
}  // namespace

const PaletteFormatInfo& InfoOf(PaletteFormat format) { return Infos[int(format)]; }

std::optional<PaletteFormat> PaletteFormatFromId(std::string_view id) {
    // The + 1 steps over the dot: css matches, while .css, CSS and an empty id give nullopt.
    for (const PaletteFormat f : Formats)
        if (id == InfoOf(f).ending + 1)
            return f;
    return std::nullopt;
}

std::string PaletteText(const Palette& palette, PaletteFormat format, const QString& name) {
    switch (format) {
    case PaletteFormat::Gpl:
        return Gpl(palette, name);
    case PaletteFormat::Css:
        return Css(palette, name);
    case PaletteFormat::Json:
        return Json(palette, name);
    // Csv leaves the switch for the shared return below, so each path through the function returns
    // a text.
    case PaletteFormat::Csv:
        break;
    }
    return Csv(palette);
}
