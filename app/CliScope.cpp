// kelvaro-cli scope: the bins of a scope, for checking against other code.
#include "CliCommands.h"
#include "CliSupport.h"
#include "ImageView.h"
#include "ScopeBins.h"

int RunScope(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "scope", a, err, code))
        return code;
    const auto kind = ScopeKindFromId(a.Last("--kind").toStdString());
    if (!kind)
        return BadArguments(err, "the kind must be vectorscope, ycbcr, waveform, parade, histogram or chromaticity");
    int size = 256;
    if (a.Has("--size") && !(ParseInt(a.Last("--size"), size) && size >= 1 && size <= 8192))
        return BadArguments(err, "the size must be a whole number from 1 to 8192");
    if (!a.Flag("--csv"))
        return BadArguments(err, "say --csv: the scope's bins are printed as CSV");
    return WithRegionOfPhoto(a, err, [&](const Photo& photo, const PixelView& view) {
        WriteScopeCsv(*kind, ScopeBinsOf(*kind, view, ColoursOf(photo).get(), size), out);
        return 0;
    });
}
