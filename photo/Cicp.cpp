// Colours named by code points (ITU-T H.273), as HEIF's and AVIF's nclx
// boxes name them, made into profiles.
#include "PhotoReaders.h"

namespace {

struct Curve {
    const char* name;
    Transfer transfer;
    double gamma;
};

// The curve of each transfer code, by its name; null for the codes no
// profile of this kind can tell (high dynamic range, reserved, unknown).
const Curve* CurveOf(int code) {
    // BT.601's, BT.2020's, BT.1361's and IEC 61966-2-4's curves are BT.709's over the picture's range.
    static const Curve curves[] = {
        {nullptr, Transfer::Srgb, 0},
        {"BT.709", Transfer::Bt709, 0},
        {"sRGB", Transfer::Srgb, 0},  // unspecified: sRGB assumed
        {nullptr, Transfer::Srgb, 0},
        {"BT.470 M (gamma 2.2)", Transfer::Gamma, 2.2},
        {"BT.470 BG (gamma 2.8)", Transfer::Gamma, 2.8},
        {"BT.601", Transfer::Bt709, 0},
        {"SMPTE 240M", Transfer::Smpte240, 0},
        {"linear", Transfer::Gamma, 1.0},
        {"log (100:1)", Transfer::Log100, 0},
        {"log (316:1)", Transfer::Log316, 0},
        {"IEC 61966-2-4", Transfer::Bt709, 0},
        {"BT.1361", Transfer::Bt709, 0},
        {"sRGB", Transfer::Srgb, 0},
        {"BT.2020 10-bit", Transfer::Bt709, 0},
        {"BT.2020 12-bit", Transfer::Bt709, 0},
        {nullptr, Transfer::Srgb, 0},  // PQ
        {"SMPTE ST 428 (gamma 2.6)", Transfer::Gamma, 2.6},
        {nullptr, Transfer::Srgb, 0},  // HLG
    };
    return code >= 0 && code < int(std::size(curves)) && curves[code].name ? &curves[code] : nullptr;
}

}  // namespace

std::shared_ptr<const ColourProfile> ProfileOfCicp(int primaries, int transfer, const std::array<double, 8>& xy) {
    const Curve* curve = CurveOf(transfer);
    if (!curve) {
        if (transfer == 16 || transfer == 18)
            return ColourProfile::Refused(transfer == 16 ? QStringLiteral("PQ (SMPTE ST 2084) curve")
                                                         : QStringLiteral("HLG (ARIB STD-B67) curve"),
                                          QStringLiteral("a high dynamic range curve"));
        return ColourProfile::Refused(QStringLiteral("transfer %1").arg(transfer), QStringLiteral("an unknown curve"));
    }
    if (primaries == 2 || xy[7] <= 0)
        return ColourProfile::Untagged();
    QString named = QStringLiteral("primaries %1").arg(primaries);
    if (primaries == 1)
        named = QStringLiteral("BT.709");
    else if (primaries == 12)
        named = QStringLiteral("Display P3");
    else if (primaries == 9)
        named = QStringLiteral("BT.2020");
    const QString curveName = QString::fromLatin1(curve->name);
    // sRGB's and Display P3's own names where the pair is theirs.
    QString description = QStringLiteral("%1, %2 curve").arg(named, curveName);
    if (curveName == QLatin1String("sRGB") && named == QLatin1String("BT.709"))
        description = QStringLiteral("sRGB");
    else if (curveName == QLatin1String("sRGB") && named == QLatin1String("Display P3"))
        description = named;
    return ColourProfile::FromIcc(IccFromPrimaries(xy, curve->transfer, curve->gamma, description));
}
