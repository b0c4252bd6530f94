#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhotoLimits.h"

// The longest side libjpeg decodes.
inline constexpr std::int32_t MaxJpegSide = 65500;

// Decodes a JPEG held in memory with libjpeg straight into 32-bit ARGB rows,
// with the settings and colour handling of Qt's own JPEG reader, so that
// every pixel is the one Qt's reader gives: the same library, the same
// inverse DCT and upsampling, RGB as BGRA words, greys spread to RGB, CMYK
// and YCCK as R = K * C / 255 and so on. No Qt: the command-line tool's fast
// path uses it without loading Qt at all.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header of data (which must outlive the decoder). False, with
    // the reason in Error(), when libjpeg refuses it or its colours are none
    // that Qt's reader shows.
    bool ReadHeader(const std::uint8_t* data, std::size_t size);
    // Why a header was refused, where the reason is not damage: a sample
    // precision other than 8 bits, or a side longer than libjpeg takes
    // (Width() and Height() then say which).
    enum class Refusal { None, Precision, SideTooLong };
    Refusal HeaderRefusal() const { return refusal_; }
    int Precision() const { return precision_; }
    // The picture as stored, before its EXIF orientation.
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // The memory libjpeg takes to decode the picture, beyond the rows it is
    // given: a progressive or multi-scan picture keeps every component's
    // coefficients (128 bytes a block) until its last scan; a sequential
    // one only a few rows of blocks.
    std::uint64_t DecoderMemory() const { return decoderMemory_; }
    // The EXIF orientation (1 to 8) that Qt's reader would apply, read as it
    // reads it; 1 without one.
    int Orientation() const { return orientation_; }
    // The ICC profile carried in the APP2 markers; empty without one.
    const std::vector<std::uint8_t>& IccProfile() const { return icc_; }
    // Whether the picture is CMYK (or YCCK); KeepCmyk has Decode leave its
    // rows as CMYK bytes, inverted as Adobe's files store them, for a
    // profile to convert.
    bool Cmyk() const { return cmyk_; }
    void KeepCmyk() { keepCmyk_ = true; }

    // Decodes the rows in order: row y goes to rowAt(y) (Width() ARGB words),
    // then done(y0, y1) is told once rows y0 .. y1 - 1 are all there. Data
    // that libjpeg gets through with warnings decodes as it can; an error
    // stops it: false, with libjpeg's message in Error(). So does picture
    // data that ends before the picture does, at once, whatever size the
    // header claims: the time and memory spent follow the data there is.
    bool Decode(const std::function<std::uint8_t*(std::int32_t y)>& rowAt,
                const std::function<void(std::int32_t y0, std::int32_t y1)>& done);

    // Why Decode stopped: libjpeg's error, the data ending early (at the
    // end of the file, or where the file goes on to its next scan or its
    // end), or a marker standing alone where picture data belongs.
    enum class Stop { Error, Truncated, Damaged };
    Stop Stopped() const { return stop_; }
    const std::string& Error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::int32_t width_ = 0, height_ = 0;
    int orientation_ = 1;
    std::vector<std::uint8_t> icc_;
    bool cmyk_ = false, keepCmyk_ = false;
    Refusal refusal_ = Refusal::None;
    Stop stop_ = Stop::Error;
    int precision_ = 8;
    std::uint64_t decoderMemory_ = 0;
    std::string error_;
};

// The EXIF orientation in the concatenated payloads of a JPEG's APP1
// segments, read as Qt's reader reads it: 1 to 8, 0 when none is given, -1
// when the data are not what it expects.
int ExifOrientation(const std::uint8_t* data, std::size_t size);
