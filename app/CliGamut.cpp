// kelvaro-cli gamut: how much of a photo lies outside a target's gamut.
#include <cstdio>

#include "CliCommands.h"
#include "CliSupport.h"
#include "GamutVerdict.h"
#include "ImageView.h"

namespace {

// "12.34": two decimals, as every figure of the command.
std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

std::shared_ptr<const GamutTarget> TargetOption(const Arguments& a, const char* name, std::ostream& err, int& code) {
    QString why;
    auto target = GamutTarget::FromArgument(a.Last(name), why);
    if (!target) {
        err << "kelvaro-cli: " << a.Last(name).toStdString() << ": " << why.toStdString()
            << " (a target is srgb, display-p3, adobe-rgb, rec2020 or an ICC profile's path)\n";
        // A target that cannot be used is a fault of the arguments, not of the photo.
        code = 2;
    }
    return target;
}

int RunGamut(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "gamut", a, err, code))
        return code;
    if (!a.Has("--target"))
        return BadArguments(err, "no target given (--target T)");
    std::optional<PhotoRegion> region;
    if (const char* why = RegionOptionError(a, region))
        return BadArguments(err, why);
    const auto target = TargetOption(a, "--target", err, code);
    if (!target)
        return code;
    return WithRegionOfPhoto(a, err, [&](const Photo& photo, const PixelView& view) {
        const GamutFigures f = JudgePhoto(view, photo.info.profile, *target)->Figures(view);
        out << "target,pixels,outside,share_outside,mean_deltaE00,max_deltaE00\n";
        QString name = target->Name();
        // A name with a comma or quote is quoted, as CSV has it.
        if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"')))
            name = QLatin1Char('"') + name.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        out << name.toStdString() << ',' << f.pixels << ',' << f.outside << ',' << TwoDecimals(f.ShareOutside()) << ','
            << TwoDecimals(f.meanDeltaE) << ',' << TwoDecimals(f.maxDeltaE) << '\n';
        return 0;
    });
}
