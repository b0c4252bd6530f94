/*
 * Decides which colours a display or printer profile can show, and what it shows in place of the
 * others. Named and FromIcc build a target, and the split made there lasts for its life: a matrix
 * target is judged with two 3x3 matrices, a table or CMYK one through LittleCMS. Colours come in
 * and go out as XYZ relative to D65 and are adapted to D50 just around the LittleCMS calls. Judge
 * measures its distances against Reproduce, and ReachedSurface searches with Reaches. The CIELAB
 * check and the surface are made on first use under once flags, so threads can share a const
 * target.
 */
#include "GamutTarget.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QFileInfo>

#include <lcms2.h>

#include "ColourMath.h"
#include "ColourProfile.h"
#include "DeltaE.h"
#include "Files.h"
#include "Threads.h"
#include "WhiteAdaptation.h"

namespace {

struct BuiltInTarget {
    std::string_view id;
    const char* name;
    double xy[8];  // red, green, blue, white
};

// The published primaries, each with D65's white.
constexpr BuiltInTarget BuiltIns[] = {
    {"srgb", "sRGB", {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}},
    {"display-p3", "Display P3", {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}},
    {"adobe-rgb", "Adobe RGB (1998)", {0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290}},
    {"rec2020", "Rec. 2020", {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}},
};

// Linear RGB to XYZ of primaries and white given as xy, white Y = 1.
void MatrixOfPrimaries(const double xy[8], whites::Matrix& m) {
    whites::Matrix p;
    for (int c = 0; c < 3; ++c) {
        const double x = xy[2 * c], y = xy[2 * c + 1];
        // The primary's XYZ at Y = 1, one column each. sRGB's red (0.64, 0.33) gives 1.939, 1,
        // 0.091. y is a divisor and must not be 0.
        p[0][c] = x / y;
        p[1][c] = 1;
        p[2][c] = (1 - x - y) / y;
    }
    const double w[3] = {xy[6] / xy[7], 1, (1 - xy[6] - xy[7]) / xy[7]};
    whites::Matrix inverse;
    whites::Inverse(p, inverse);
    // How much of each primary makes up the white: s solves p * s = w. Scaling the columns by it
    // makes RGB (1, 1, 1) land on the white, for D65 about 0.9505, 1, 1.089.
    double s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = inverse[i][0] * w[0] + inverse[i][1] * w[1] + inverse[i][2] * w[2];
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            m[i][c] = p[i][c] * s[c];
}

LabColor LabOfD65(const double* xyz) { return colourmath::LabOfXyz(xyz[0], xyz[1], xyz[2]); }

// A target a little outside counts as inside: the arithmetic of its matrices
// leaves such traces on colours that lie on its edge.
constexpr double Slack = 1.0 / 2048;

}  // namespace

GamutTarget::~GamutTarget() {
    // Both stay null in a matrix target, and one may be null where Prepare failed halfway. The
    // CIELAB check frees itself through its shared pointer.
    for (void* t : {into_, back_})
        if (t)
            cmsDeleteTransform(static_cast<cmsHTRANSFORM>(t));
}

// Owns a LittleCMS context and the one transform made in it. Both start as null, so a check given
// up halfway is freed by the same destructor.
struct GamutTarget::Check {
    cmsContext context = nullptr;
    cmsHTRANSFORM transform = nullptr;
    ~Check() {
        // The transform goes first, because it was allocated in the context.
        if (transform)
            cmsDeleteTransform(transform);
        if (context)
            cmsDeleteContext(context);
    }
};

namespace {

// LittleCMS's gamut check of the target: 16 bits, the alarm a CIELAB no
// colour has (L 0, a and b -128), in a context of its own so that no other
// alarm is changed; each colour through the whole chain. From a photo's
// profile (its ICC; empty: sRGB), or from CIELAB (D50) given as doubles.
std::shared_ptr<GamutTarget::Check> NewCheck(const QByteArray& targetIcc, const QByteArray& photoIcc, bool fromLab) {
    auto check = std::make_shared<GamutTarget::Check>();
    check->context = cmsCreateContext(nullptr, nullptr);
    const cmsUInt16Number alarm[cmsMAXCHANNELS] = {0, 0, 0};
    cmsSetAlarmCodesTHR(check->context, alarm);
    cmsHPROFILE photo = fromLab               ? cmsCreateLab4ProfileTHR(check->context, nullptr)
                        : photoIcc.isEmpty() ? cmsCreate_sRGBProfileTHR(check->context)
                                             : cmsOpenProfileFromMemTHR(check->context, photoIcc.constData(),
                                                                        cmsUInt32Number(photoIcc.size()));
    cmsHPROFILE lab = cmsCreateLab4ProfileTHR(check->context, nullptr);
    cmsHPROFILE target = cmsOpenProfileFromMemTHR(check->context, targetIcc.constData(), cmsUInt32Number(targetIcc.size()));
    // Judge reads this format back from the transform to learn whether to pack one byte or three
    // for each colour, so the two must change together.
    const cmsUInt32Number format = fromLab                                      ? TYPE_Lab_DBL
                                   : photo && cmsGetColorSpace(photo) == cmsSigGrayData ? TYPE_GRAY_8
                                                                                        : TYPE_RGB_8;
    // GAMUTCHECK makes LittleCMS write the alarm for colours the target cannot hold. NOOPTIMIZE
    // keeps it from replacing the chain with a coarser precomputed one. NOCACHE leaves out the
    // last-colour cache, which threads running the same transform would otherwise share.
    if (photo && lab && target)
        check->transform = cmsCreateProofingTransformTHR(check->context, photo, format, lab, TYPE_Lab_16, target,
                                                         INTENT_RELATIVE_COLORIMETRIC, INTENT_RELATIVE_COLORIMETRIC,
                                                         cmsFLAGS_GAMUTCHECK | cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    // The transform does not need its profiles once it is made. Any of them may be null here, as
    // one that failed to open does not stop the others from being opened.
    for (cmsHPROFILE p : {photo, lab, target})
        if (p)
            cmsCloseProfile(p);
    return check->transform ? check : nullptr;
}

}  // namespace

std::shared_ptr<const GamutTarget::Check> GamutTarget::CheckFrom(const QByteArray& photoIcc) const {
    // A null result also stands for a photo profile that LittleCMS could not use with a table or
    // CMYK target; Judge then marks no colour as outside.
    return matrix_ ? nullptr : NewCheck(icc_, photoIcc, false);
}

void GamutTarget::Reaches(const double* xyz, int count, bool* inside) const {
    if (matrix_) {
        for (int i = 0; i < count; ++i) {
            const double* c = xyz + 3 * i;
            inside[i] = true;
            for (int k = 0; k < 3; ++k) {
                const double v = fromXyz_[k][0] * c[0] + fromXyz_[k][1] * c[1] + fromXyz_[k][2] * c[2];
                // Slack is about 0.00049, so a channel of -0.0004 still counts as inside and one
                // of -0.0006 does not. Judge makes the same test the other way round, and the two
                // must stay in step.
                inside[i] = inside[i] && v >= -Slack && v <= 1 + Slack;
            }
        }
        return;
    }
    // Threads that arrive together wait here for one check. A failure is kept too: labCheck_ stays
    // null and no colour counts as reached.
    std::call_once(labCheckMade_, [this] { labCheck_ = NewCheck(icc_, QByteArray(), true); });
    constexpr int Batch = 256;
    cmsCIELab lab[Batch];
    cmsUInt16Number verdict[3 * Batch];
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        for (int i = 0; i < m; ++i) {
            double d50[3] = {xyz[3 * (at + i)], xyz[3 * (at + i) + 1], xyz[3 * (at + i) + 2]};
            // LittleCMS's CIELAB is relative to D50, so the colour is adapted before it is
            // converted with the D50 white.
            whites::Apply(whites::Whites().toD50, d50);
            const cmsCIEXYZ c{d50[0], d50[1], d50[2]};
            cmsXYZ2Lab(cmsD50_XYZ(), &lab[i], &c);
        }
        if (labCheck_)
            cmsDoTransform(labCheck_->transform, lab, verdict, cmsUInt32Number(m));
        // The alarm is three zeros, so one value other than 0 means the colour was reached. Black
        // is not mistaken for it: its a and b of 0 are encoded as 32896, not 0.
        for (int i = 0; i < m; ++i)
            inside[at + i] = labCheck_ && (verdict[3 * i] | verdict[3 * i + 1] | verdict[3 * i + 2]) != 0;
    }
}

std::shared_ptr<const GamutTarget> GamutTarget::Named(std::string_view id) {
    for (const BuiltInTarget& b : BuiltIns)
        if (b.id == id) {
            // The constructor is private, so make_shared cannot be used. Each call builds a new
            // target.
            std::shared_ptr<GamutTarget> target(new GamutTarget);
            target->name_ = QString::fromLatin1(b.name);
            target->matrix_ = true;
            MatrixOfPrimaries(b.xy, target->toXyz_);
            whites::Inverse(target->toXyz_, target->fromXyz_);
            return target;
        }
    return nullptr;
}

std::shared_ptr<const GamutTarget> GamutTarget::FromIcc(const QByteArray& icc, const QString& description,
                                                        QString& why) {
    if (std::size_t(icc.size()) > MaxIccBytes) {
        why = QStringLiteral("the profile is too large");
        return nullptr;
    }
    cmsHPROFILE p = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!p) {
        why = QStringLiteral("the profile cannot be read");
        return nullptr;
    }
    std::shared_ptr<GamutTarget> target(new GamutTarget);
    char text[256] = {};
    // A profile without a description, or with an empty one, is named by the caller's text
    // instead.
    target->name_ = cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text) > 0 && text[0]
                        ? QString::fromLatin1(text).trimmed()
                        : description;
    // Prepare has to run while the profile is open, since the tags it reads belong to the profile.
    // What it keeps, matrices or transforms, outlasts the close.
    const bool ok = target->Prepare(p);
    cmsCloseProfile(p);
    // NewCheck opens the profile again from these bytes, in the context of the check it makes.
    target->icc_ = icc;
    // A transform that Prepare did make is freed with the target here.
    if (!ok) {
        why = QStringLiteral("not an RGB or CMYK profile that LittleCMS can use");
        return nullptr;
    }
    return target;
}

std::shared_ptr<const GamutTarget> GamutTarget::FromArgument(const QString& argument, QString& why) {
    // Built-in names come before files: a file called srgb in the current folder has to be given
    // as ./srgb.
    if (auto target = Named(argument.toStdString()))
        return target;
    QByteArray icc;
    if (!ReadRegularFile(argument, icc, why, MaxIccBytes + 1))
        return nullptr;
    return FromIcc(icc, QFileInfo(argument).fileName(), why);
}

bool GamutTarget::Prepare(void* handle) {
    auto p = static_cast<cmsHPROFILE>(handle);
    const cmsColorSpaceSignature space = cmsGetColorSpace(p);
    // The tone curves are not read: the gamut is judged in linear RGB, where the cube from 0 to 1
    // is all that counts.
    if (space == cmsSigRgbData && cmsIsMatrixShaper(p)) {
        const auto* r = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigRedColorantTag));
        const auto* g = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigGreenColorantTag));
        const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigBlueColorantTag));
        if (r && g && b) {
            // The colorants are D50's, as the profile connection space is.
            const whites::Matrix d50 = {{r->X, g->X, b->X}, {r->Y, g->Y, b->Y}, {r->Z, g->Z, b->Z}};
            // The colorants apply first and the adaptation after them, so toXyz_ goes from linear
            // RGB straight to XYZ of D65, as for the built-in targets.
            whites::Multiply(whites::Whites().toD65, d50, toXyz_);
            whites::Inverse(toXyz_, fromXyz_);
            matrix_ = true;
            return true;
        }
    }
    // An RGB profile with tables, or with a colorant that cannot be read, goes on to the
    // transforms below; grey and other spaces are refused.
    if (space != cmsSigRgbData && space != cmsSigCmykData)
        return false;
    const cmsUInt32Number format = space == cmsSigRgbData ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    // The two transforms share one device format, because Reproduce hands the output of into_ to
    // back_ as it is. Going into the profile is what limits a colour to the gamut.
    into_ = cmsCreateTransform(xyz, TYPE_XYZ_DBL, p, format, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    back_ = cmsCreateTransform(p, format, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsCloseProfile(xyz);
    return into_ && back_;
}

void GamutTarget::Judge(const std::uint32_t* values, const double* xyz, int count, const Check* check, bool* outside,
                        double* deltaE) const {
    if (matrix_) {
        for (int i = 0; i < count; ++i) {
            const double* c = xyz + 3 * i;
            bool out = false;
            for (int k = 0; k < 3; ++k) {
                const double v = fromXyz_[k][0] * c[0] + fromXyz_[k][1] * c[1] + fromXyz_[k][2] * c[2];
                out = out || v < -Slack || v > 1 + Slack;
            }
            outside[i] = out;
            deltaE[i] = 0;
            // Colours inside keep a distance of 0 and skip the costly conversion to CIELAB.
            if (!out)
                continue;
            double shown[3];
            Reproduce(c, 1, shown);
            deltaE[i] = DeltaE2000(LabOfD65(c), LabOfD65(shown));
        }
        return;
    }
    constexpr int Batch = 256;
    double back[3 * Batch];
    std::uint8_t rgb[3 * Batch];
    cmsUInt16Number lab[3 * Batch];
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        // A grey profile's value is the grey of the luma, as it is placed.
        const bool grey = check && T_CHANNELS(cmsGetTransformInputFormat(check->transform)) == 1;
        for (int i = 0; i < m; ++i) {
            const std::uint32_t v = values[at + i];
            if (grey) {
                // The weights add up to 256, so the shift divides by their sum: white stays 255
                // and pure green gives 183 * 255 >> 8 = 182. Grey values are packed one byte
                // apart, at i and not 3 * i.
                rgb[i] = std::uint8_t((54 * (v >> 16 & 0xFF) + 183 * (v >> 8 & 0xFF) + 19 * (v & 0xFF)) >> 8);
                continue;
            }
            // Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts cut off
            // what lies above.
            rgb[3 * i] = std::uint8_t(v >> 16);
            rgb[3 * i + 1] = std::uint8_t(v >> 8);
            rgb[3 * i + 2] = std::uint8_t(v);
        }
        if (check)
            cmsDoTransform(check->transform, rgb, lab, cmsUInt32Number(m));
        // The whole batch is converted, inside or not, as one call; the distance is then worked
        // out just for the colours outside.
        Reproduce(xyz + 3 * at, m, back);
        for (int i = 0; i < m; ++i) {
            // Three zeros are the alarm that NewCheck set. Without a check, lab is not filled, and
            // testing check first keeps it from being read.
            outside[at + i] = check && lab[3 * i] == 0 && lab[3 * i + 1] == 0 && lab[3 * i + 2] == 0;
            deltaE[at + i] = outside[at + i] ? DeltaE2000(LabOfD65(xyz + 3 * (at + i)), LabOfD65(back + 3 * i)) : 0;
        }
    }
}

void GamutTarget::Reproduce(const double* xyz, int count, double* shown) const {
    if (matrix_) {
        for (int i = 0; i < count; ++i) {
            const double* c = xyz + 3 * i;
            double clipped[3];
            // Each linear channel is clipped on its own: (1.2, 0.5, -0.1) becomes (1, 0.5, 0).
            // Slack plays no part, so a channel of 1.0003 is clipped although Judge counts it as
            // inside.
            for (int k = 0; k < 3; ++k)
                clipped[k] = std::clamp(fromXyz_[k][0] * c[0] + fromXyz_[k][1] * c[1] + fromXyz_[k][2] * c[2], 0.0, 1.0);
            for (int k = 0; k < 3; ++k)
                shown[3 * i + k] = toXyz_[k][0] * clipped[0] + toXyz_[k][1] * clipped[1] + toXyz_[k][2] * clipped[2];
        }
        return;
    }
    constexpr int Batch = 256;
    // inks has room for CMYK's four channels; an RGB target fills three for each colour. d50 is a
    // copy because Apply changes its argument in place.
    double d50[3 * Batch], inks[4 * Batch];
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        for (int i = 0; i < 3 * m; ++i)
            d50[i] = xyz[3 * at + i];
        for (int i = 0; i < m; ++i)
            whites::Apply(whites::Whites().toD50, d50 + 3 * i);
        cmsDoTransform(static_cast<cmsHTRANSFORM>(into_), d50, inks, cmsUInt32Number(m));
        cmsDoTransform(static_cast<cmsHTRANSFORM>(back_), inks, shown + 3 * at, cmsUInt32Number(m));
        for (int i = 0; i < m; ++i)
            whites::Apply(whites::Whites().toD65, shown + 3 * (at + i));
    }
}

const GamutTarget::Surface& GamutTarget::ReachedSurface() const {
    std::call_once(surfaceMade_, [this] {
        // Halved in on from 0 to 200 as the check says yes or no.
        constexpr int Points = Surface::Levels * Surface::Hues, Halvings = 11;
        // low is the greatest chroma found reached, high the least found not reached, with 200
        // taken as out of reach untested. For a limit of 60, the first steps try 100, 50 and 75
        // and leave 50 to 75. Eleven halvings narrow 200 to 200 / 2048, just under 0.1.
        std::vector<double> low(Points, 0), high(Points, 200);
        // A band writes just its own points' slots of low and high, so bands can run side by side.
        // They share the CIELAB check that Reaches makes.
        ForRowBands(Points, std::uint64_t(1) << 24, [&](std::int32_t p0, std::int32_t p1) {
            const int m = p1 - p0;
            std::vector<double> xyz(3 * std::size_t(m));
            // Not a vector<bool>, which packs its values into bits and has no bool* to give to
            // Reaches.
            std::unique_ptr<bool[]> inside(new bool[std::size_t(m)]);
            for (int step = 0; step < Halvings; ++step) {
                for (int p = p0; p < p1; ++p) {
                    const double chroma = (low[p] + high[p]) / 2, angle = 2 * M_PI * (p % Surface::Hues) / Surface::Hues;
                    // The row is the lightness and the column the hue: point 100 is row 1, column
                    // 28, so L = 100 * 2 / 24 = 8.33 and the hue is 140 degrees. L 0 and L 100 are
                    // not sampled.
                    const LabColor c{100.0 * (p / Surface::Hues + 1) / (Surface::Levels + 1), chroma * std::cos(angle),
                                     chroma * std::sin(angle)};
                    double* at = &xyz[3 * std::size_t(p - p0)];
                    colourmath::XyzOfLab(c, at[0], at[1], at[2]);
                }
                Reaches(xyz.data(), m, inside.get());
                // Assumes that a hue is reached from grey up to one limit and not beyond it. Where
                // no tested chroma is reached, low stays 0.
                for (int p = p0; p < p1; ++p)
                    (inside[p - p0] ? low[p] : high[p]) = (low[p] + high[p]) / 2;
            }
        });
        surface_.chroma = std::move(low);
    });
    return surface_;
}

bool GamutTarget::CubeXyz(double r, double g, double b, double xyz[3]) const {
    // xyz is left untouched here. GamutMesh takes this answer as the sign to draw ReachedSurface
    // instead of the cube.
    if (!matrix_)
        return false;
    for (int k = 0; k < 3; ++k)
        xyz[k] = toXyz_[k][0] * r + toXyz_[k][1] * g + toXyz_[k][2] * b;
    return true;
}
