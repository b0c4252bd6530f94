/*
 * Turns the bytes of an ICC profile into LittleCMS transforms and sampled tables that say what a
 * photo's 24-bit values mean as colours, and builds such bytes from bare primaries. FromIcc opens
 * the profile and hands it to Prepare, which makes one transform to XYZ and one to sRGB, samples
 * greys and channels, and measures whether the colours are sRGB's. From then on the object is
 * const, and its conversions only read what Prepare left. XYZ comes from the tables where the
 * profile allows it and from the transform otherwise; grey profiles are answered by luma from
 * tables of 256 levels.
 */
#include "ColourProfile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include <lcms2.h>

#include "Threads.h"
#include "WhiteAdaptation.h"

namespace {

// X, Y, Z (D65) of count colours given as 8-bit red, green, blue triples.
void Transform(void* toXyz, const std::uint8_t* rgb, int count, double* xyz) {
    // The buffer must match the input format the transform was made with: three bytes per colour
    // for RGB, but one per colour for a grey profile, as Prepare passes its levels. The results
    // are relative to D50, and each triple is adapted to D65 in place.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toXyz), rgb, xyz, cmsUInt32Number(count));
    for (int i = 0; i < count; ++i)
        whites::Apply(whites::Whites().toD65, xyz + 3 * i);
}

// A few hundred colours spread over the cube, to compare profiles by.
std::vector<std::uint8_t> Probes() {
    std::vector<std::uint8_t> rgb;
    // Seven levels per channel give 7 * 7 * 7 = 343 colours, 1029 bytes. 0 and 255 are among them,
    // so black, white and the full primaries take part in the comparison.
    const int steps[] = {0, 17, 50, 101, 153, 204, 255};
    for (const int r : steps)
        for (const int g : steps)
            for (const int b : steps)
                rgb.insert(rgb.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
    return rgb;
}

// Borrows the array's memory without copying, so the view must not outlive the array or a change
// to it.
std::string_view Bytes(const QByteArray& a) { return {a.constData(), std::size_t(a.size())}; }

}  // namespace

std::shared_ptr<const ColourProfile> ColourProfile::Untagged() {
    // Made once, on the first call, and shared after that. The constructor is private, so
    // make_shared could not reach it.
    static const std::shared_ptr<const ColourProfile> untagged(new ColourProfile());
    return untagged;
}

std::shared_ptr<const ColourProfile> ColourProfile::Srgb() {
    // Takes the same path as a file's profile, so its kind is measured by Prepare and not simply
    // set. The gamma of 0 is not read for Transfer::Srgb.
    static const std::shared_ptr<const ColourProfile> srgb = FromIcc(
        IccFromPrimaries({0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}, Transfer::Srgb, 0, QStringLiteral("sRGB")));
    return srgb;
}

std::shared_ptr<const ColourProfile> ColourProfile::ConvertedFrom(const QString& description) {
    // Carries no bytes and no transforms, so ToSrgb returns at once for it; converted_ only
    // changes what StatusText says.
    std::shared_ptr<ColourProfile> profile(new ColourProfile());
    profile->kind_ = Kind::Srgb;
    profile->converted_ = true;
    profile->description_ = description;
    return profile;
}

std::shared_ptr<const ColourProfile> ColourProfile::Refused(const QString& description, const QString& why) {
    std::shared_ptr<ColourProfile> profile(new ColourProfile());
    profile->kind_ = Kind::Unusable;
    profile->description_ = description;
    profile->problem_ = why;
    return profile;
}

bool ColourProfile::SameColoursAs(const RealColours& other) const {
    // Null when other is a different kind of RealColours, which then compares unequal. Separate
    // objects read from the same bytes compare equal.
    const auto* profile = dynamic_cast<const ColourProfile*>(&other);
    if (profile == this)
        return true;
    // The hash only spares comparing the bytes of profiles that differ.
    return profile && kind_ == profile->kind_ && identity_ == profile->identity_ && icc_ == profile->icc_;
}

std::shared_ptr<const ColourProfile> ColourProfile::FromIcc(const QByteArray& icc) {
    // Tested before the bytes are kept or hashed; exactly 16 MiB still passes. The limit also
    // keeps the size within the 32 bits LittleCMS takes.
    if (std::size_t(icc.size()) > MaxIccBytes)
        return Refused(QString(), QStringLiteral("profile too large"));
    std::shared_ptr<ColourProfile> profile(new ColourProfile());
    profile->icc_ = icc;
    // Setting the low bit keeps the identity of a profile read from bytes apart from 0, the value
    // of one made without them. Hashes that differ only in that bit fall together, which
    // SameColoursAs settles by the bytes.
    profile->identity_ = std::hash<std::string_view>()(Bytes(icc)) | 1;
    // The handler belongs to LittleCMS's default context, so this holds for the whole process.
    // Failures are noticed by null results instead.
    cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
    cmsHPROFILE p = icc.isEmpty() ? nullptr : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!p) {
        profile->kind_ = Kind::Unusable;
        profile->problem_ = QStringLiteral("profile cannot be read");
        return profile;
    }
    // The transforms Prepare makes stay usable after their profiles are closed, so p is needed
    // only during this call.
    profile->Prepare(p);
    cmsCloseProfile(p);
    return profile;
}

// Runs once on a fresh object. Each early return sets Unusable and a reason first, and the
// destructor frees whichever transform was made by then.
void ColourProfile::Prepare(void* handle) {
    auto* p = static_cast<cmsHPROFILE>(handle);
    char text[256] = {};
    if (cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text) > 0)
        description_ = QString::fromLatin1(text).trimmed();
    grey_ = cmsGetColorSpace(p) == cmsSigGrayData;
    if (cmsGetColorSpace(p) != cmsSigRgbData && !grey_) {
        kind_ = Kind::Unusable;
        problem_ = QStringLiteral("not an RGB profile");
        return;
    }
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    // Relative colorimetric puts the profile's own white at D50, which Transform then carries to
    // D65, so white comes out alike whatever white the profile was made for.
    toXyz_ = cmsCreateTransform(p, grey_ ? TYPE_GRAY_8 : TYPE_RGB_8, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                cmsFLAGS_NOCACHE);
    cmsCloseProfile(xyz);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // BGRA bytes are a 0xAARRGGBB word on a little-endian machine, so rows of Argb pass through
    // unchanged in layout, and the alpha flag copies the top byte across. With no cache inside,
    // one transform can serve several threads, as the row bands of ToSrgb need.
    toSrgb_ = grey_ ? cmsCreateTransform(p, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                    : cmsCreateTransform(p, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
    cmsCloseProfile(srgb);
    if (!toXyz_ || !toSrgb_) {
        kind_ = Kind::Unusable;
        problem_ = QStringLiteral("profile cannot be used");
        return;
    }
    // The greys, and the same numbers in sRGB's own profile.
    std::vector<std::uint8_t> levels(grey_ ? 256 : 3 * 256);
    // For RGB, i / 3 repeats each level three times: bytes 0 to 2 are 0 and bytes 765 to 767 are
    // 255.
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = std::uint8_t(grey_ ? i : i / 3);
    greys_.resize(3 * 256);
    Transform(toXyz_, levels.data(), 256, greys_.data());
    cmsHPROFILE reference = cmsCreate_sRGBProfile();
    xyz = cmsCreateXYZProfile();
    // Uses the same intent and adaptation as toXyz_, so a difference found below comes from the
    // profiles alone.
    void* srgbToXyz = cmsCreateTransform(reference, TYPE_RGB_8, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE);
    cmsCloseProfile(reference);
    cmsCloseProfile(xyz);
    // Takes RGB triples even when the profile is grey. It uses srgbToXyz, so it must not be called
    // once that transform is deleted.
    auto inSrgb = [&](const std::vector<std::uint8_t>& rgb) {
        std::vector<double> out(rgb.size());
        Transform(srgbToXyz, rgb.data(), int(rgb.size() / 3), out.data());
        return out;
    };
    // Versions of sRGB differ by the precision of their curves, far below a step of 8 bits.
    constexpr double SameAsSrgb = 0.002;
    if (grey_) {
        std::uint8_t shown[3 * 256];
        cmsDoTransform(static_cast<cmsHTRANSFORM>(toSrgb_), levels.data(), shown, 256);
        // Only the green of each triple is kept, so a level is shown as R = G = B.
        for (int v = 0; v < 256; ++v)
            shownGrey_[std::size_t(v)] = shown[3 * v + 1];
        // Placed before the comparison, so that what is measured against sRGB is what XyzOf will
        // return.
        PlaceGreys();
        std::vector<std::uint8_t> rgb(3 * 256);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = std::uint8_t(i / 3);
        const std::vector<double> theirs = inSrgb(rgb);
        double fromSrgb = 0;
        for (std::size_t i = 0; i < theirs.size(); ++i)
            fromSrgb = std::max(fromSrgb, std::abs(greys_[i] - theirs[i]));
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(srgbToXyz));
        // The largest difference decides: a single component of a single grey off by 0.002 makes
        // the profile Managed.
        kind_ = fromSrgb < SameAsSrgb ? Kind::Srgb : Kind::Managed;
        return;
    }
    // Each channel alone, and black.
    std::vector<std::uint8_t> ramp(3 * 256);
    // The ramp is cleared for each channel, so entry v of channel_[c] is the colour with that
    // channel at v and the others at 0. Entry 0 of each table is therefore black.
    for (int c = 0; c < 3; ++c) {
        std::fill(ramp.begin(), ramp.end(), 0);
        for (int v = 0; v < 256; ++v)
            ramp[3 * v + c] = std::uint8_t(v);
        channel_[c].resize(3 * 256);
        Transform(toXyz_, ramp.data(), 256, channel_[c].data());
    }
    // Compared on the probes: with sRGB's own profile, and with the sum of the channels.
    const std::vector<std::uint8_t> probes = Probes();
    const int count = int(probes.size() / 3);
    std::vector<double> mine(probes.size());
    Transform(toXyz_, probes.data(), count, mine.data());
    const std::vector<double> theirs = inSrgb(probes);
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(srgbToXyz));
    double fromSrgb = 0, fromSum = 0;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            // Each table entry includes black once, so three of them hold it three times and two
            // are taken off. For (0, 0, 0) this gives 3K - 2K = K, black itself.
            const double sum = channel_[0][3 * probes[3 * i] + k] + channel_[1][3 * probes[3 * i + 1] + k] +
                               channel_[2][3 * probes[3 * i + 2] + k] - 2 * channel_[0][k];
            fromSrgb = std::max(fromSrgb, std::abs(mine[3 * i + k] - theirs[3 * i + k]));
            fromSum = std::max(fromSum, std::abs(mine[3 * i + k] - sum));
        }
    kind_ = fromSrgb < SameAsSrgb ? Kind::Srgb : Kind::Managed;
    // Decides the route in XyzOf: the sum of tables if it matched on the probes to within 1e-6,
    // the transform if not. It does not depend on kind_.
    additive_ = fromSum < 1e-6;
    PlaceGreys();
}

void ColourProfile::PlaceGreys() {
    // CIELAB's a and b (D65) of a colour.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    // Read before the loop, whose last step may rewrite this very entry. If it is not above zero
    // no grey is moved, which also keeps it from being a divisor.
    const double white = greys_[3 * 255 + 1];
    for (int v = 0; v < 256 && white > 0; ++v) {
        double* c = greys_.data() + 3 * v;
        const double fy = f(c[1] / 1.0000001), a = 500 * (f(c[0] / 0.95047) - fy), b = 200 * (fy - f(c[2] / 1.08883));
        // A grey the profile really tints stays where it was; reaching 0.05 in either a or b is
        // enough.
        if (std::abs(a) >= 0.05 || std::abs(b) >= 0.05)
            continue;
        // The white the colour spaces divide by, so that a and b come out zero.
        const double t = c[1] / white;
        // All three components get the same ratio to white, so f returns equal values and a and b
        // vanish. Level 255 has t = 1 and lands on white itself, while Y changes only by the
        // factor 1.0000001.
        c[0] = 0.95047 * t, c[1] = 1.0000001 * t, c[2] = 1.08883 * t;
    }
}

// The object owns both transforms and cannot be copied, so each is freed once. They are null for a
// profile made without bytes or refused early.
ColourProfile::~ColourProfile() {
    if (toXyz_)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(toXyz_));
    if (toSrgb_)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(toSrgb_));
}

QString ColourProfile::StatusText() const {
    switch (kind_) {
    case Kind::Untagged:
        return QStringLiteral("no profile: sRGB assumed");
    case Kind::Unusable:
        // One arg call fills both places, so a %1 inside a description is not taken for a marker.
        // A description X gives "X": not an RGB profile: sRGB assumed.
        return QStringLiteral("%1%2: sRGB assumed")
            .arg(description_.isEmpty() ? QString() : QStringLiteral("\"%1\": ").arg(description_), problem_);
    case Kind::Srgb:
        if (converted_)
            return description_.isEmpty() ? QStringLiteral("CMYK converted to sRGB by its profile")
                                          : QStringLiteral("\"%1\": CMYK converted to sRGB").arg(description_);
        // A profile made by a decoder may carry a code for a name.
        return description_.contains(QLatin1String("sRGB"), Qt::CaseInsensitive) ? description_ : QStringLiteral("sRGB");
    case Kind::Managed:
        break;
    }
    return description_.isEmpty() ? QStringLiteral("profile without a name") : description_;
}

namespace {

// The grey a grey profile takes a colour for: its luma, BT.709's weights in 256ths.
inline int Luma(int r, int g, int b) { return (54 * r + 183 * g + 19 * b + 128) >> 8; }

}  // namespace

// Needs the tables and transform that Prepare fills, so it is not for an Untagged or refused
// profile. Working in batches keeps the buffer at 768 bytes of stack; 600 colours go as 256, 256
// and 88.
void ColourProfile::XyzOf(const std::uint32_t* colours, int count, double* xyz) const {
    constexpr int Batch = 256;
    std::uint8_t rgb[3 * Batch];
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        for (int i = 0; i < m; ++i) {
            const std::uint32_t c = colours[at + i];
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            double* out = xyz + 3 * (at + i);
            // The luma weights add up to 256, so a grey v gives (256 v + 128) >> 8 = v and the
            // index stays within 0 to 255. Pure red gives (13770 + 128) >> 8 = 54.
            if (grey_) {
                std::copy_n(greys_.data() + 3 * Luma(r, g, b), 3, out);
            } else if (additive_) {
                const double* R = channel_[0].data() + 3 * r;
                const double* G = channel_[1].data() + 3 * g;
                const double* B = channel_[2].data() + 3 * b;
                const double* black = channel_[0].data();
                for (int k = 0; k < 3; ++k)
                    out[k] = R[k] + G[k] + B[k] - 2 * black[k];
            } else {
                rgb[3 * i] = std::uint8_t(r), rgb[3 * i + 1] = std::uint8_t(g), rgb[3 * i + 2] = std::uint8_t(b);
            }
        }
        if (!grey_ && !additive_)
            Transform(toXyz_, rgb, m, xyz + 3 * at);
        // A neutral colour is the profile's own grey, whatever the arithmetic left.
        if (!grey_)
            for (int i = 0; i < m; ++i) {
                // Both the sum and the transform give a grey as the profile stores it, while
                // greys_ holds it after PlaceGreys. Without this step neutral colours would keep
                // the slight tint that was removed there.
                const std::uint32_t c = colours[at + i];
                const int r = int(c >> 16 & 0xFF);
                if (r == int(c >> 8 & 0xFF) && r == int(c & 0xFF))
                    std::copy_n(greys_.data() + 3 * r, 3, xyz + 3 * (at + i));
            }
    }
}

void ColourProfile::SrgbOf(const std::uint32_t* colours, int count, std::uint8_t* rgb) const {
    constexpr int Batch = 256;
    Argb in[Batch], out[Batch];
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        for (int i = 0; i < m; ++i) {
            const std::uint32_t c = colours[at + i];
            if (grey_)
                std::fill_n(rgb + 3 * (at + i), 3,
                            shownGrey_[std::size_t(Luma(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)))]);
            // The alpha is forced to opaque, so whatever the top byte of a colour holds has no
            // effect.
            in[i] = 0xFF000000u | c;
        }
        if (grey_)
            continue;
        cmsDoTransform(static_cast<cmsHTRANSFORM>(toSrgb_), in, out, cmsUInt32Number(m));
        for (int i = 0; i < m; ++i) {
            std::uint8_t* o = rgb + 3 * (at + i);
            // The narrowing casts drop the higher bits: 0xFF336699 is written as 0x33, 0x66, 0x99.
            o[0] = std::uint8_t(out[i] >> 16), o[1] = std::uint8_t(out[i] >> 8), o[2] = std::uint8_t(out[i]);
        }
    }
}

void ColourProfile::ToSrgb(const PixelView& in, std::uint8_t* out, std::ptrdiff_t outBytesPerLine) const {
    // Nothing is written to out in this case, so a caller cannot count on it being filled for a
    // profile without a transform.
    if (!in.hasPixels() || !toSrgb_)
        return;
    // Each band covers rows y0 up to but not including y1 and writes only those rows of out, so
    // bands need no lock between them.
    ForRowBands(in.height, PixelTotal(in.width, in.height), [&](std::int32_t y0, std::int32_t y1) {
        if (grey_) {
            for (std::int32_t y = y0; y < y1; ++y) {
                const auto* from = reinterpret_cast<const Argb*>(in.row(y));
                auto* to = reinterpret_cast<Argb*>(out + y * outBytesPerLine);
                for (std::int32_t x = 0; x < in.width; ++x) {
                    const Argb p = from[x];
                    const Argb v = shownGrey_[std::size_t(Luma(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)))];
                    to[x] = (p & 0xFF000000u) | v << 16 | v << 8 | v;
                }
            }
            // Leaves the lambda, and so ends this band only.
            return;
        }
        // The two strides are passed separately, so either image may have padding after its
        // pixels. The zeros are plane strides, which matter only to planar formats.
        cmsDoTransformLineStride(static_cast<cmsHTRANSFORM>(toSrgb_), in.row(y0), out + y0 * outBytesPerLine,
                                 cmsUInt32Number(in.width), cmsUInt32Number(y1 - y0),
                                 cmsUInt32Number(in.bytesPerLine), cmsUInt32Number(outBytesPerLine), 0, 0);
    });
}

QByteArray IccFromPrimaries(const std::array<double, 8>& xy, Transfer transfer, double gamma,
                            const QString& description) {
    const cmsCIExyY white{xy[6], xy[7], 1.0};
    const cmsCIExyYTRIPLE primaries{{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
    cmsToneCurve* curve = nullptr;
    if (transfer == Transfer::Gamma) {
        curve = cmsBuildGamma(nullptr, gamma);
    } else if (transfer == Transfer::Log100 || transfer == Transfer::Log316) {
        // Y = 10^(range (X - 1)), black below the range's end.
        const double range = transfer == Transfer::Log100 ? 2.0 : 2.5;
        // Log100 has x = 0.5 give 10^(2 * -0.5) = 0.1, and the last entry is 10^0 = 1. Entry 0 is
        // set to 0, although the formula would give 0.01 there.
        std::vector<float> table(4096);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double x = double(i) / double(table.size() - 1);
            table[i] = x > 0 ? float(std::pow(10.0, range * (x - 1))) : 0.0f;
        }
        curve = cmsBuildTabulatedToneCurveFloat(nullptr, cmsUInt32Number(table.size()), table.data());
    } else {
        // Y = (a X + b)^g above the break d, c X below it.
        const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        const double bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        const double smpte240[5] = {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913};
        // Type 4 takes its numbers in the order g, a, b, c, d. The two pieces meet at the break:
        // for sRGB both give about 0.00313 at 0.04045.
        curve = cmsBuildParametricToneCurve(nullptr, 4,
                                            transfer == Transfer::Srgb    ? srgb
                                            : transfer == Transfer::Bt709 ? bt709
                                                                          : smpte240);
    }
    if (!curve)
        return QByteArray();
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve served all three channels, so it is freed once; the profile holds its own copy.
    cmsFreeToneCurve(curve);
    if (!p)
        return QByteArray();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    // Stored under the same language and country that Prepare asks for, so the description can be
    // read back from the bytes.
    cmsMLUsetASCII(text, "en", "US", description.toLatin1().constData());
    cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    QByteArray icc;
    // The first call, without a buffer, only reports the size; the second writes. If either fails
    // the result is empty.
    if (cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
        icc.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(p, icc.data(), &size))
            icc.clear();
    }
    cmsCloseProfile(p);
    return icc;
}

// Null goes in or comes out without harm to the caller's test: a missing profile and one counted
// as sRGB both give null. Otherwise the result shares ownership of the profile.
std::shared_ptr<const RealColours> RealColoursOf(const std::shared_ptr<const ColourProfile>& profile) {
    return profile && !profile->IsSrgb() ? profile : nullptr;
}
