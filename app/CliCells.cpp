// kelvaro-cli mask and cells: the pixels of chosen cells, and the table of cells.
#include <QImage>
#include <QRectF>

#include "CellTable.h"
#include "CliCommands.h"
#include "CliSupport.h"
#include "ColorCount.h"
#include "ColorGrid.h"
#include "GamutVerdict.h"
#include "ScopeBins.h"

namespace {

// "#RRGGBB" (the # may be left out) as an opaque colour.
bool ParseColour(QString text, Argb& colour) {
    // Both tests are needed: "FFF" is valid hexadecimal but has three digits and is refused.
    // "#FF8000" reads as 0xFF8000 and becomes 0xFFFF8000 with the opaque alpha set.
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.size() != 6)
        return false;
    colour = 0xFF000000u | value;
    return true;
}

}  // namespace

// Checks every option it can before the photo is decoded, then lets up to three ways of choosing
// pixels write into one mask: marked cells, colours outside a target, and a rectangle on a scope.
int RunMask(const QStringList& args, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "mask", a, err, code))
        return code;
    int resolution = 50;
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    if (a.Last("--output").isEmpty())
        return BadArguments(err, "no output given (-o MASK.png)");
    if (!a.Has("--cell") && !a.Has("--colour") && !a.Has("--outside") && !a.Has("--kind"))
        return BadArguments(err, "no cell given (--cell C, --colour #RRGGBB, --outside T or --kind K --within X,Y,W,H)");
    ScopeKind scope{};
    QRectF within;
    std::optional<PhotoRegion> region;
    // Either option brings both to the check, since a rectangle means nothing without the scope it
    // lies on.
    if (a.Has("--kind") || a.Has("--within")) {
        if (const char* why = ScopeRectangleError(a, scope, within))
            return BadArguments(err, why);
        if (const char* why = RegionOptionError(a, region))
            return BadArguments(err, why);
    } else if (a.Has("--region")) {
        return BadArguments(err, "--region is for the scope's rectangle (--kind K --within X,Y,W,H)");
    }
    // GridOptionsError holds the resolution to 100, so the cube is at most 1,000,000 and fits an
    // int. At 50 there are 125,000 cells, numbered 0 to 124,999.
    const int cells = resolution * resolution * resolution;
    CellMarks marks(std::size_t(cells), 0);
    if (a.Has("--cell"))
        for (const QString& text : a.values.at(QStringLiteral("--cell"))) {
            int cell = -1;
            if (!ParseInt(text, cell) || cell < 0 || cell >= cells)
                return BadArguments(err, "a cell must be a whole number from 0 to " + std::to_string(cells - 1) +
                                             " at resolution " + std::to_string(resolution));
            marks[std::size_t(cell)] = 1;
        }
    // Colours are only parsed here. Their cells may depend on a lookup built with the photo's
    // profile, so they are marked once the photo is open.
    std::vector<Argb> colours;
    if (a.Has("--colour"))
        for (const QString& text : a.values.at(QStringLiteral("--colour"))) {
            Argb colour = 0;
            if (!ParseColour(text, colour))
                return BadArguments(err, "a colour must be #RRGGBB in hexadecimal digits");
            colours.push_back(colour);
        }
    std::shared_ptr<const GamutTarget> target;
    // TargetOption has already written its complaint and set code when it returns null.
    if (a.Has("--outside") && !(target = TargetOption(a, "--outside", err, code)))
        return code;
    return WithPhoto(a.photo(), err, [&](const Photo& photo) {
        QImage mask(photo.pixels.size(), QImage::Format_Grayscale8);
        // QImage reports a failed allocation by being null; thrown on as bad_alloc, it reaches
        // WithPhoto's handler and ends as exit code 1.
        if (mask.isNull())
            throw std::bad_alloc();
        std::shared_ptr<const CellLookup> keep;
        const std::uint32_t* lookup = LookupOf(space, resolution, photo, keep);
        // A colour's cell, as the count puts a pixel of that colour.
        for (const Argb colour : colours)
            marks[lookup ? keep->CellOf(colour) : std::uint32_t(CellIndex(colour, resolution))] = 1;
        // Called even when no cell is marked, and ahead of the other two: a new QImage's bytes are
        // uninitialised, and MarkWithin sets only the pixels it picks, leaving the rest as it
        // finds them.
        MarkMask(ViewOf(photo.pixels), marks, resolution, mask.bits(), mask.bytesPerLine(), lookup);
        if (target) {
            const PixelView view = ViewOf(photo.pixels);
            JudgePhoto(view, photo.info.profile, *target)->MarkOutside(view, mask.bits(), mask.bytesPerLine());
        }
        if (a.Has("--kind")) {
            // Only this view is cut. The region decides which colours count as found on the scope,
            // while MarkWithin still goes over the whole photo.
            PixelView scoped = ViewOf(photo.pixels);
            if (const std::string why = CutToRegion(region, photo.pixels, {&scoped}); !why.empty())
                return BadArguments(err, why);
            MarkWithin(scope, within, space, photo, scoped, mask);
        }
        WritePngFile(mask, a.Last("--output"));
        return 0;
    });
}

int RunCells(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "cells", a, err, code))
        return code;
    int resolution = 50;
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    std::optional<PhotoRegion> region;
    if (const char* why = RegionOptionError(a, region))
        return BadArguments(err, why);
    // -1 stands for no limit; a limit given by the user is at least 1, so the two cannot be
    // confused.
    int top = -1;
    if (a.Has("--top") && !(ParseInt(a.Last("--top"), top) && top >= 1))
        return BadArguments(err, "--top must be a whole number of at least 1");
    return WithPhoto(a.photo(), err, [&](const Photo& photo) {
        PixelView view = ViewOf(photo.pixels);
        // The shapes of the other spaces take the mean of the pixels as shown.
        const QImage shownImage = space == ColorSpace::Rgb ? QImage() : ShownColours(photo);
        // In rgb shownImage is null and the photo's own pixels stand in, which gives CutToRegion a
        // valid view to cut in either case.
        PixelView shown = ViewOf(shownImage.isNull() ? photo.pixels : shownImage);
        // Both views are cut by the same rectangle, so that a place in one still matches the same
        // place in the other when the means are taken.
        if (const std::string outside = CutToRegion(region, photo.pixels, {&view, &shown}); !outside.empty())
            return BadArguments(err, outside);
        std::shared_ptr<const CellLookup> keep;
        const CellCounts counts = CountCells(view, resolution, 0, LookupOf(space, resolution, photo, keep),
                                             CellMeans::Compute, space != ColorSpace::Rgb ? &shown : nullptr);
        const CellTable table(counts, space, resolution);
        // The limit is capped at the rows there are: --top 10 on a table of 4 rows writes 4.
        std::vector<std::uint32_t> rows(top > 0 ? std::min<std::size_t>(std::size_t(top), table.Rows().size())
                                                : table.Rows().size());
        // WriteCsv takes row numbers, so 0, 1, 2 and on pick the table's leading rows in its own
        // order.
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = std::uint32_t(r);
        table.WriteCsv(rows, out);
        return 0;
    });
}
