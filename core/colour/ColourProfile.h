#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "PixelView.h"
#include "RealColours.h"
#include "PixelView.h"

// The largest ICC profile taken: far above any real one (a few kilobytes,
// a megabyte or two for a printer's tables), far below what a compressed
// one could claim.
inline constexpr std::size_t MaxIccBytes = std::size_t(16) << 20;

// What a photo's numbers mean as colours, as the profile its file carries
// tells it, read with LittleCMS. A photo without a profile, or with an sRGB
// one, is sRGB and is counted exactly as before; any other profile makes
// real colours that the colour spaces place by.
class ColourProfile : public RealColours {
public:
    enum class Kind {
        Untagged,  // no profile: sRGB assumed
        Srgb,      // a profile whose colours are sRGB's
        Managed,   // another RGB or grey profile
        Unusable,  // a profile LittleCMS cannot use: sRGB assumed
    };

    static std::shared_ptr<const ColourProfile> Untagged();
    // sRGB itself, for pictures made in it (a developed camera RAW file).
    static std::shared_ptr<const ColourProfile> Srgb();
    // sRGB as a picture's colours were converted into it from the profile
    // named (a CMYK photo's).
    static std::shared_ptr<const ColourProfile> ConvertedFrom(const QString& description);
    // A profile the file names that cannot be used, and why: sRGB assumed.
    static std::shared_ptr<const ColourProfile> Refused(const QString& description, const QString& why);
    // From an ICC profile's bytes; one LittleCMS cannot read, one of more
    // than MaxIccBytes, or one that is neither RGB nor grey, is Unusable.
    // A grey profile's pixels are R = G = B: each value is taken as the grey
    // of its luma, (54 R + 183 G + 19 B) / 256, in real colours and shown.
    // A grey R = G = B that the profile puts within 0.05 of CIELAB's neutral
    // axis (its stored numbers leave a few thousandths) is put on it, at its
    // lightness relative to the profile's white, as an untagged grey is.
    static std::shared_ptr<const ColourProfile> FromIcc(const QByteArray& icc);

    ~ColourProfile() override;
    ColourProfile(const ColourProfile&) = delete;
    ColourProfile& operator=(const ColourProfile&) = delete;

    Kind kind() const { return kind_; }
    // True where the numbers are counted as sRGB.
    bool IsSrgb() const { return kind_ != Kind::Managed; }
    // The profile's own description ("Display P3"); empty without one.
    const QString& Description() const { return description_; }
    // How the windows name it: "Display P3", "sRGB", "no profile: sRGB
    // assumed", or why it is not used.
    QString StatusText() const;
    const QByteArray& Icc() const { return icc_; }

    // RealColours, for a Managed profile.
    void XyzOf(const std::uint32_t* colours, int count, double* xyz) const override;
    void SrgbOf(const std::uint32_t* colours, int count, std::uint8_t* rgb) const override;
    bool SameColoursAs(const RealColours& other) const override;

    // The pixels brought into sRGB (relative colorimetric, clipped), alpha
    // kept, on both cores; out is rows of 32-bit ARGB of the same size.
    void ToSrgb(const PixelView& in, std::uint8_t* out, std::ptrdiff_t outBytesPerLine) const;

private:
    ColourProfile() = default;
    void Prepare(void* profile);
    void PlaceGreys();

    Kind kind_ = Kind::Untagged;
    bool converted_ = false;
    QString description_;
    QString problem_;
    QByteArray icc_;
    std::uint64_t identity_ = 0;
    void* toXyz_ = nullptr;   // the LittleCMS transform to XYZ (D50)
    void* toSrgb_ = nullptr;  // and to sRGB, for showing the photo
    // Where the colours of red, green and blue add up (a matrix and three
    // curves, as photos' profiles are), each channel's XYZ (D65), and black's.
    bool additive_ = false;
    std::array<std::vector<double>, 3> channel_;
    bool grey_ = false;
    std::vector<double> greys_;                // XYZ (D65) of each grey R = G = B as placed
    std::array<std::uint8_t, 256> shownGrey_{};  // a grey profile's greys as sRGB shows them
};

// How a transfer curve is given where no ICC profile is: sRGB's curve, a
// pure gamma (PNG's gAMA), BT.709's, SMPTE 240M's, or the logarithmic
// curves of a range of 100:1 and 316:1 (H.273's).
enum class Transfer { Srgb, Gamma, Bt709, Smpte240, Log100, Log316 };

// An ICC profile made with LittleCMS from CIE xy chromaticities (red, green,
// blue, white: x, y each) and a transfer curve, with a description: for
// files that name their primaries instead of carrying a profile (PNG's
// cHRM and gAMA, HEIF's nclx). Empty when it cannot be made.
QByteArray IccFromPrimaries(const std::array<double, 8>& xy, Transfer transfer, double gamma,
                            const QString& description);

// What a photo's numbers stand for where its profile makes them other than
// sRGB's; null where they are sRGB's (no profile, sRGB, one that cannot be
// used): the one test of whether a photo is counted by its real colours.
std::shared_ptr<const RealColours> RealColoursOf(const std::shared_ptr<const ColourProfile>& profile);
