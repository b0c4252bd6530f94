// kelvaro-cli palette: the main colours of a photo, in the forms the window exports.
#include <QFileInfo>
#include <QImage>

#include "CliCommands.h"
#include "CliSupport.h"
#include "Palette.h"
#include "PaletteFiles.h"

int RunPalette(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "palette", a, err, code))
        return code;
    int k = DefaultPaletteSize;
    // ParseInt writes to k even when it fails, which does no harm as the command then ends.
    // Without the option k keeps its default.
    if (a.Has("--colours") && (!ParseInt(a.Last("--colours"), k) || k < MinPaletteSize || k > MaxPaletteSize))
        return BadArguments(err, "the number of colours (-k) must be a whole number from " +
                                     std::to_string(MinPaletteSize) + " to " + std::to_string(MaxPaletteSize));
    PaletteFormat format = PaletteFormat::Csv;
    if (a.Has("--format")) {
        const auto chosen = PaletteFormatFromId(a.Last("--format").toStdString());
        if (!chosen)
            return BadArguments(err, "the format must be gpl, css, json or csv");
        format = *chosen;
    }
    return WithRegionOfPhoto(a, err, [&](const Photo& photo, const PixelView& view) {
        // Held in a variable because CountDistinct is given only the bare pointer; the owner has
        // to live through that call.
        const auto colours = ColoursOf(photo);
        const DistinctColours distinct = CountDistinct(view, colours.get());
        // Only the file's name goes into the text, without the folders of the path that was typed.
        out << PaletteText(MainColours(distinct, k), format, QFileInfo(a.photo()).fileName());
        return 0;
    });
}
