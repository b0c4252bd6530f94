#pragma once
#include <cstdint>

// The colours a photo's numbers stand for where they are not sRGB's: each
// 24-bit value's colour as CIE XYZ relative to D65 (white: Y = 1), as a
// colour profile gives it.
class RealColours {
public:
    virtual ~RealColours() = default;
    // X, Y, Z of count colours (their low 24 bits) into xyz[3 * count].
    virtual void XyzOf(const std::uint32_t* colours, int count, double* xyz) const = 0;
    // The same colours in sRGB, clipped to its gamut, as 8-bit red, green,
    // blue triples into rgb[3 * count]: as the photo is shown.
    virtual void SrgbOf(const std::uint32_t* colours, int count, std::uint8_t* rgb) const = 0;
    // The same for the 256 colours (r, g, b), b from 0 to 255.
    void XyzRow(int r, int g, double* xyz) const {
        std::uint32_t row[256];
        Row(r, g, row);
        XyzOf(row, 256, xyz);
    }
    void SrgbRow(int r, int g, std::uint8_t* rgb) const {
        std::uint32_t row[256];
        Row(r, g, row);
        SrgbOf(row, 256, rgb);
    }
    // Whether other stands for the same colours: a lookup made for them is
    // kept. Told by what they were made of, never by a hash alone.
    virtual bool SameColoursAs(const RealColours& other) const = 0;

private:
    static void Row(int r, int g, std::uint32_t* row) {
        for (std::uint32_t b = 0; b < 256; ++b)
            row[b] = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    }
};
