#include "JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager : jpeg_error_mgr {
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    JpegDecoder::Stop stop = JpegDecoder::Stop::Error;
};

extern "C" void ExitOnError(j_common_ptr info) {
    auto* err = static_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (damaged data the decoder gets through) are not errors.
extern "C" void IgnoreMessage(j_common_ptr) {}

// Whether the segments from p on (just past a marker's code) run well
// formed, each by its length, to a scan's start or the end of the image.
bool SegmentsRunOn(int marker, const JOCTET* p, std::size_t left) {
    while (marker != 0xDA && marker != JPEG_EOI) {
        if ((marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7) || left < 2)
            return false;
        const std::size_t length = std::size_t(p[0]) << 8 | p[1];
        if (length < 2 || length + 2 > left || p[length] != 0xFF)
            return false;
        marker = p[length + 1];
        p += length + 2, left -= length + 2;
    }
    return true;
}

// While decoding, the picture data running out is: libjpeg would go on with
// zeros for every row the header claims, however many, so it stops here.
// At the end of the data, or at a marker from which the file runs on well
// formed to the next scan or its end, the file is truncated; at a marker
// that stands in the data alone (a restart out of place, a stray segment),
// damaged. Other warnings are got through.
extern "C" void StopWhereTheDataEnds(j_common_ptr info, int level) {
    auto* err = static_cast<ErrorManager*>(info->err);
    const int code = err->msg_code;
    if (level >= 0 || (code != JWRN_HIT_MARKER && code != JWRN_JPEG_EOF))
        return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(info);
    err->stop = code == JWRN_JPEG_EOF || SegmentsRunOn(d->unread_marker, d->src->next_input_byte, d->src->bytes_in_buffer)
                    ? JpegDecoder::Stop::Truncated
                    : JpegDecoder::Stop::Damaged;
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// A little reader of TIFF-ordered data: reading past the end yields zeros,
// as Qt's data stream does.
class ExifReader {
public:
    ExifReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    std::size_t Pos() const { return pos_; }
    void SetLittleEndian(bool little) { little_ = little; }
    bool Good() const { return good_; }
    std::uint32_t Read(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t b = pos_ < size_ ? data_[pos_] : (good_ = false, 0u);
            ++pos_;
            v = little_ ? v | (b << (8 * i)) : (v << 8) | b;
        }
        if (pos_ > size_)
            pos_ = size_;
        return v;
    }
    // As Qt's skip: a negative count moves nothing and reports -1.
    std::int64_t Skip(std::int64_t count) {
        if (count < 0)
            return -1;
        const std::int64_t left = std::int64_t(size_ - pos_);
        const std::int64_t done = count < left ? count : left;
        pos_ += std::size_t(done);
        return done;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool little_ = false;
    bool good_ = true;
};

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t magic[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 6 || std::memcmp(data, magic, 6) != 0)
        return -1;
    ExifReader in(data, size);
    in.Skip(6);
    const std::int64_t headerStart = std::int64_t(in.Pos());
    const std::uint32_t order = in.Read(2);
    if (order == 0x4949)
        in.SetLittleEndian(true);
    else if (order != 0x4d4d)
        return -1;
    if (in.Read(2) != 0x2a)
        return -1;
    std::uint32_t offset = in.Read(4);
    while (!in.AtEnd()) {
        const std::int64_t toSkip = std::int64_t(offset) - (std::int64_t(in.Pos()) - headerStart);
        if (in.Skip(toSkip) != toSkip)
            return -1;
        for (std::uint32_t entries = in.Read(2); entries > 0; --entries) {
            const std::uint32_t tag = in.Read(2), type = in.Read(2), components = in.Read(4), value = in.Read(2);
            in.Read(2);
            if (tag == 0x0112) {
                if (components != 1 || type != 3 || value < 1 || value > 8)
                    return -1;
                return int(value);
            }
        }
        offset = in.Read(4);
        if (offset == 0)
            break;
    }
    return 0;
}

struct JpegDecoder::State {
    jpeg_decompress_struct info;
    ErrorManager err;
    bool created = false;
};

JpegDecoder::JpegDecoder() : state_(std::make_unique<State>()) {}

JpegDecoder::~JpegDecoder() {
    if (state_->created)
        jpeg_destroy_decompress(&state_->info);
}

bool JpegDecoder::ReadHeader(const std::uint8_t* data, std::size_t size) {
    State& s = *state_;
    jpeg_decompress_struct& info = s.info;
    info.err = jpeg_std_error(&s.err);
    s.err.error_exit = ExitOnError;
    s.err.output_message = IgnoreMessage;
    if (setjmp(s.err.jump)) {
        error_ = s.err.message;
        const int code = s.err.msg_code;
        refusal_ = code == JERR_BAD_PRECISION  ? Refusal::Precision
                   : code == JERR_IMAGE_TOO_BIG ? Refusal::SideTooLong
                                                : Refusal::None;
        precision_ = refusal_ == Refusal::Precision ? s.err.msg_parm.i[0] : 8;
        if (refusal_ == Refusal::SideTooLong) {
            width_ = std::int32_t(std::min<JDIMENSION>(info.image_width, 0x7FFFFFFF));
            height_ = std::int32_t(std::min<JDIMENSION>(info.image_height, 0x7FFFFFFF));
        }
        return false;
    }
    jpeg_create_decompress(&info);
    s.created = true;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&info, &icc, &iccLength) && icc) {
        icc_.assign(icc, icc + iccLength);
        std::free(icc);
    }
    // As Qt's reader: three or four components become RGB, one a grey; it
    // reads nothing else.
    if (info.num_components != 1 && info.num_components != 3 && info.num_components != 4) {
        error_ = "a JPEG of " + std::to_string(info.num_components) + " components";
        return false;
    }
    cmyk_ = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (cmyk_)
        info.out_color_space = JCS_CMYK;
    else if (info.num_components == 4) {
        error_ = "a JPEG of four components that are not CMYK";
        return false;
    } else
        info.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    width_ = static_cast<std::int32_t>(info.output_width);
    height_ = static_cast<std::int32_t>(info.output_height);
    // As libjpeg sizes its buffers: whole coefficient arrays, in MCUs, where
    // the scans come apart; otherwise a few rows of the widest MCU, each
    // component's samples up to three rows of blocks, and the colour
    // conversion's rows.
    const bool wholeImage = info.progressive_mode || info.comps_in_scan < info.num_components;
    decoderMemory_ = std::uint64_t(width_) * 64;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const auto round = [](std::uint64_t v, std::uint64_t to) { return (v + to - 1) / to * to; };
        const std::uint64_t across = round(comp.width_in_blocks, std::uint64_t(comp.h_samp_factor));
        const std::uint64_t down = round(comp.height_in_blocks, std::uint64_t(comp.v_samp_factor));
        decoderMemory_ += wholeImage ? across * down * sizeof(JBLOCK)
                                     : across * sizeof(JBLOCK) * std::uint64_t(comp.v_samp_factor) * 3;
    }
    // Qt joins every APP1 segment's data and reads the orientation from the start.
    std::vector<std::uint8_t> app1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            app1.insert(app1.end(), m->data, m->data + m->data_length);
    const int exif = app1.empty() ? 0 : ExifOrientation(app1.data(), app1.size());
    orientation_ = exif > 0 ? exif : 1;
    return true;
}

bool JpegDecoder::Decode(const std::function<std::uint8_t*(std::int32_t y)>& rowAt,
                         const std::function<void(std::int32_t y0, std::int32_t y1)>& done) {
    State& s = *state_;
    jpeg_decompress_struct& info = s.info;
    if (setjmp(s.err.jump)) {
        error_ = s.err.message;
        stop_ = s.err.stop;
        return false;
    }
    s.err.emit_message = StopWhereTheDataEnds;
    jpeg_start_decompress(&info);
    const bool cmyk = info.out_color_space == JCS_CMYK && !keepCmyk_;
    const std::int32_t width = width_;
    constexpr int Batch = 16;
    JSAMPROW rows[Batch];
    while (info.output_scanline < info.output_height) {
        const auto y0 = static_cast<std::int32_t>(info.output_scanline);
        const std::int32_t count = std::min<std::int32_t>(Batch, height_ - y0);
        for (std::int32_t i = 0; i < count; ++i)
            rows[i] = rowAt(y0 + i);
        for (std::int32_t got = 0; got < count;) {
            const auto read = static_cast<std::int32_t>(jpeg_read_scanlines(&info, rows + got, JDIMENSION(count - got)));
            if (read == 0) {
                error_ = "the decoder stopped giving rows";
                return false;
            }
            got += read;
        }
        if (cmyk) {
            // In place, four bytes to four: R = K * C / 255, as Qt's reader does.
            for (std::int32_t i = 0; i < count; ++i) {
                std::uint8_t* p = rows[i];
                for (std::int32_t x = 0; x < width; ++x, p += 4) {
                    const unsigned k = p[3];
                    const std::uint32_t argb = 0xFF000000u | ((k * p[0] / 255) << 16) | ((k * p[1] / 255) << 8) |
                                               (k * p[2] / 255);
                    std::memcpy(p, &argb, 4);
                }
            }
        }
        done(y0, y0 + count);
    }
    jpeg_finish_decompress(&info);
    return true;
}
