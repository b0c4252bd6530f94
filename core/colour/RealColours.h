#pragma once
#include <cstdint>

// The colours a photo's numbers stand for where they are not sRGB's: each
// 24-bit value's colour as CIE XYZ relative to D65 (white: Y = 1), as a
// colour profile gives it.
class RealColours {
public:
    virtual ~RealColours() = default;
    // X, Y, Z of the 256 colours (r, g, b), b from 0 to 255, into xyz[3 * 256].
    virtual void XyzRow(int r, int g, double* xyz) const = 0;
    // The same colours in sRGB, clipped to its gamut, as 8-bit red, green,
    // blue triples into rgb[3 * 256]: as the photo is shown.
    virtual void SrgbRow(int r, int g, std::uint8_t* rgb) const = 0;
    // The same for count colours (their low 24 bits) wherever they lie,
    // into xyz[3 * count] and rgb[3 * count]: the same numbers as a row's.
    virtual void XyzOf(const std::uint32_t* colours, int count, double* xyz) const = 0;
    virtual void SrgbOf(const std::uint32_t* colours, int count, std::uint8_t* rgb) const = 0;
    // The same number for the same colours: a lookup made for them is kept.
    virtual std::uint64_t Identity() const = 0;
};
