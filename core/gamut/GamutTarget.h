#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

// Where a photo's colours are going: a display's or a printer's gamut, read
// with LittleCMS. A colour is judged by relative colorimetric conversion into
// it: for an RGB matrix profile, outside where a channel of the target's
// linear RGB (unclipped) lies below -1/2048 or above 1 + 1/2048; for a CMYK
// or table profile, where LittleCMS's gamut check says so.
class GamutTarget {
public:
    // The targets built in: "srgb", "display-p3", "adobe-rgb", "rec2020".
    static constexpr std::array<std::string_view, 4> BuiltIn = {"srgb", "display-p3", "adobe-rgb", "rec2020"};
    // One of those, or null.
    static std::shared_ptr<const GamutTarget> Named(std::string_view id);
    // An ICC profile's: RGB (matrix or tables) or CMYK; null with why where
    // LittleCMS cannot use it. description names it where it has no name.
    static std::shared_ptr<const GamutTarget> FromIcc(const QByteArray& icc, const QString& description,
                                                      QString& why);
    // A built-in name or the path of an .icc file, as the command line names them.
    static std::shared_ptr<const GamutTarget> FromArgument(const QString& argument, QString& why);

    ~GamutTarget();
    GamutTarget(const GamutTarget&) = delete;
    GamutTarget& operator=(const GamutTarget&) = delete;

    // "sRGB", "Display P3", "Adobe RGB (1998)", "Rec. 2020", or the profile's description.
    const QString& Name() const { return name_; }
    // LittleCMS's gamut check of a CMYK or table target, made for the values
    // of photos in one profile (its ICC; empty: sRGB's numbers), as editors
    // check them: its verdicts are sampled over the photo's own values. Null
    // for a matrix target, which needs none.
    struct Check;
    std::shared_ptr<const Check> CheckFrom(const QByteArray& photoIcc) const;
    // For count colours of a photo, given as its file values and as CIE XYZ
    // relative to D65 (white Y = 1): whether each is outside, and its
    // CIEDE2000 distance (CIELAB D65) from what the target reproduces of it
    // (0 where inside). check: CheckFrom's for the photo's profile.
    void Judge(const std::uint32_t* values, const double* xyz, int count, const Check* check, bool* outside,
               double* deltaE) const;
    // What the target reproduces of count colours given as XYZ (D65):
    // relative colorimetric, clipped to what it reaches, as XYZ (D65).
    void Reproduce(const double* xyz, int count, double* shown) const;
    // Whether the target reaches each of count colours given as XYZ (D65):
    // as Judge decides for a matrix; for a CMYK or table profile,
    // LittleCMS's gamut check from CIELAB.
    void Reaches(const double* xyz, int count, bool* inside) const;
    // The greatest CIELAB (D65) chroma it reaches, as Reaches has it, at
    // lightness 100 (l + 1) / (Levels + 1) and hue 360 h / Hues degrees
    // (chroma[l * Hues + h]), to a tenth: found once, on both cores.
    struct Surface {
        static constexpr int Levels = 23, Hues = 72;
        std::vector<double> chroma;
    };
    const Surface& ReachedSurface() const;
    // The XYZ (D65) of the target's RGB cube at linear r, g, b in 0..1, for its
    // outline; false for a CMYK or table profile.
    bool CubeXyz(double r, double g, double b, double xyz[3]) const;

private:
    GamutTarget() = default;
    bool Prepare(void* profile);

    QString name_;
    bool matrix_ = false;
    // Linear RGB to XYZ (D65) and back, for a matrix profile.
    double toXyz_[3][3] = {};
    double fromXyz_[3][3] = {};
    // Otherwise the profile, and LittleCMS's transforms from XYZ (D50) to the
    // target and back.
    QByteArray icc_;
    void* into_ = nullptr;
    void* back_ = nullptr;
    // Its gamut check from CIELAB, made when first asked.
    mutable std::once_flag labCheckMade_;
    mutable std::shared_ptr<const Check> labCheck_;
    mutable std::once_flag surfaceMade_;
    mutable Surface surface_;
};
