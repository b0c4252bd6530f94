#pragma once
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

// A CMYK photo's profile, converting its colours into sRGB (relative
// colorimetric) with LittleCMS, so that the photo is drawn, counted and
// placed as the profile's colours.
class CmykToSrgb {
public:
    // The conversion of a CMYK ICC profile, or null, with why in problem
    // ("profile cannot be read", "not a CMYK profile"). description is the
    // profile's own, where it has one.
    static std::unique_ptr<CmykToSrgb> FromIcc(const QByteArray& icc, QString& description, QString& problem);
    ~CmykToSrgb();
    CmykToSrgb(const CmykToSrgb&) = delete;
    CmykToSrgb& operator=(const CmykToSrgb&) = delete;

    // count pixels of CMYK bytes as Adobe's files store them (inverted:
    // 255 is no ink), in place, into opaque 32-bit ARGB.
    void Convert(std::uint8_t* pixels, std::int32_t count) const;

private:
    explicit CmykToSrgb(void* transform) : transform_(transform) {}
    void* transform_;
};
