// kelvaro-cli compare: two photos counted into one grid, cell by cell, and
// how alike they are.
#include <QImage>

#include "CliCommands.h"
#include "CliSupport.h"
#include "CompareScene.h"
#include "Comparison.h"

// Opens the second photo inside the work done on the first, because both must be in memory
// together while the views are read. A failure to read B comes back through the outer call as its
// exit code.
int RunCompare(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "compare", a, err, code))
        return code;
    int resolution = 50;
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    std::optional<PhotoRegion> regionA, regionB;
    if (const char* why = RegionOptionError(a, regionA, "--region-a"))
        return BadArguments(err, why);
    if (const char* why = RegionOptionError(a, regionB, "--region-b"))
        return BadArguments(err, why);
    return WithPhoto(a.photos[0], err, [&](const Photo& photoA) {
        return WithPhoto(a.photos[1], err, [&](const Photo& photoB) {
            // Named here rather than made inside the calls below, so that the images outlast the
            // views taken of them.
            const QImage shownA = ShownColours(photoA), shownB = ShownColours(photoB);
            ComparedPicture pa{ViewOf(photoA.pixels), ViewOf(shownA), ColoursOf(photoA)};
            ComparedPicture pb{ViewOf(photoB.pixels), ViewOf(shownB), ColoursOf(photoB)};
            // The picture and its shown colours are cut alike to stay in step. The prefix tells
            // which photo the region missed, as the message itself does not.
            if (const std::string outside = CutToRegion(regionA, photoA.pixels, {&pa.picture, &pa.shown}); !outside.empty())
                return BadArguments(err, "A: " + outside);
            if (const std::string outside = CutToRegion(regionB, photoB.pixels, {&pb.picture, &pb.shown}); !outside.empty())
                return BadArguments(err, "B: " + outside);
            // Both counts use one space and one resolution, without which the cells could not be
            // set side by side.
            const CellCounts countsA = CountCompared(pa, space, resolution);
            const CellCounts countsB = CountCompared(pb, space, resolution);
            const Likeness likeness{Intersection(countsA, countsB), MeanDifference(MeanOf(countsA), MeanOf(countsB))};
            WriteComparisonCsv(countsA, countsB, resolution, space, likeness, out);
            return 0;
        });
    });
}
