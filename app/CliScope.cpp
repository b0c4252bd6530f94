// kelvaro-cli scope: a scope's bins for checking against other code, or its picture.
#include "CliCommands.h"
#include "CliSupport.h"
#include "PhotoLoader.h"
#include "ImageView.h"
#include "ScopeGuides.h"
#include "ScopePicture.h"

namespace {

// Shared by the scope command and by ScopeRectangleError, so that mask --kind and scope --kind
// name the same choices.
constexpr const char* KindError =
    "the kind must be vectorscope, ycbcr, waveform, lightness, parade, overlay, histogram or chromaticity";

}  // namespace

int RunScope(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "scope", a, err, code))
        return code;
    const auto kind = ScopeKindFromId(a.Last("--kind").toStdString());
    if (!kind)
        return BadArguments(err, KindError);
    int size = 256, resolution = 50;
    if (a.Has("--size") && !(ParseInt(a.Last("--size"), size) && size >= 1 && size <= 8192))
        return BadArguments(err, "the size must be a whole number from 1 to 8192");
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    // Exactly one of the two must be asked for. Equal values mean both or neither, and either way
    // the command cannot tell what to write.
    const bool csv = a.Flag("--csv"), picture = a.Has("--output");
    if (csv == picture)
        return BadArguments(err, "say either --csv (the bins as CSV) or -o OUT.png (the picture)");
    if (picture && a.Last("--output").isEmpty())
        return BadArguments(err, "no output given (-o OUT.png)");
    if (a.Flag("--double") && !picture)
        return BadArguments(err, "--double is for the picture (-o OUT.png)");
    return WithRegionOfPhoto(a, err, [&](const Photo& photo, const PixelView& view) {
        const std::shared_ptr<const RealColours> colours = ColoursOf(photo);
        // The bins for the scopes are made in one set, from which either the CSV or the picture is
        // taken. Of the colour space, only what VectorscopeInOklab makes of it matters here.
        const ScopeSet set = ScopeSetOf(view, colours.get(), size, VectorscopeInOklab(space));
        if (csv) {
            WriteScopeCsv(*kind, BinsOf(*kind, set), out, set.oklab);
            return 0;
        }
        ScopeLook look;
        look.kind = *kind;
        look.scale = a.Flag("--double") ? 2 : 1;
        std::optional<scopeguides::Triangle> own;
        // Without colours for the photo's profile there is no triangle of its own, and DrawScope
        // gets a null pointer for it.
        if (colours)
            own = scopeguides::TriangleOf(*colours);
        WritePngFile(DrawScope(look, set, nullptr, own ? &*own : nullptr), a.Last("--output"));
        return 0;
    });
}

// Writes kind and rect only when both options are good, so a caller that gets a complaint finds
// its variables unchanged.
const char* ScopeRectangleError(const Arguments& a, ScopeKind& kind, QRectF& rect) {
    const auto k = ScopeKindFromId(a.Last("--kind").toStdString());
    if (!k)
        return KindError;
    const QStringList parts = a.Last("--within").split(QLatin1Char(','));
    double v[4];
    // With any other number of parts the loop does not run and v stays unset. The test after it
    // looks at the number of parts first and so never reads v in that case.
    for (int i = 0; i < 4 && parts.size() == 4; ++i)
        if (!ParseNumber(parts[i], v[i]))
            return "--within must be X,Y,W,H: numbers in the scope picture's pixels, W and H above 0";
    if (parts.size() != 4 || v[2] <= 0 || v[3] <= 0)
        return "--within must be X,Y,W,H: numbers in the scope picture's pixels, W and H above 0";
    kind = *k;
    rect = QRectF(v[0], v[1], v[2], v[3]);
    return nullptr;
}

// First collects the colours that fall within the rectangle as one bit for each 24-bit colour,
// then whitens each pixel of the photo whose bit is set. The mask must be as large as the photo
// and have one byte to a pixel.
void MarkWithin(ScopeKind kind, const QRectF& rect, ColorSpace space, const Photo& photo, const PixelView& scoped,
                QImage& mask) {
    const std::shared_ptr<const RealColours> colours = ColoursOf(photo);
    const std::vector<std::uint64_t> bits = ColoursWithin(kind, rect, scoped, colours.get(), 256, VectorscopeInOklab(space));
    for (int y = 0; y < photo.pixels.height(); ++y) {
        const auto* in = reinterpret_cast<const Argb*>(photo.pixels.constScanLine(y));
        std::uint8_t* out = mask.scanLine(y);
        for (int x = 0; x < photo.pixels.width(); ++x) {
            // Dropping the alpha keeps the colour below 2 to the power 24, and so the word's index
            // below 262,144. Colour 0x000146 is 326: word 5, bit 6.
            const std::uint32_t c = in[x] & 0xFFFFFFu;
            if (bits[c >> 6] >> (c & 63) & 1)
                out[x] = 255;
        }
    }
}
