#include "ScopeBins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "ColourMath.h"

using namespace colourmath;

namespace {

const ScopeKindInfo Infos[] = {
    {"vectorscope", "a,b,pixels"},  {"ycbcr", "cb,cr,pixels"},         {"waveform", "column,luma,pixels"},
    {"parade", "channel,column,value,pixels"}, {"histogram", "channel,value,pixels"}, {"chromaticity", "x,y,pixels"},
};

int Rounded(double v, int low, int high) { return std::clamp(int(std::floor(v + 0.5)), low, high); }

// Rec. 709's Y', Cb and Cr of 8-bit values, full range.
double Luma(int r, int g, int b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }

using Keys = std::array<std::int32_t, 3>;

// Calls bin with each colour of the picture, its XYZ (D65) and its pixels:
// the scopes of the real colour need their formulas once a colour, not
// once a pixel.
template <typename Bin>
void ByColour(const PixelView& picture, const RealColours* colours, Bin bin) {
    std::vector<std::uint32_t> counts(std::size_t(1) << 24, 0);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const Argb* row = picture.row(y);
        for (std::int32_t x = 0; x < picture.width; ++x)
            ++counts[row[x] & 0xFFFFFFu];
    }
    // The colours present, a batch at a time through the profile.
    constexpr int Batch = 256;
    std::uint32_t batch[Batch];
    double xyz[3 * Batch];
    int m = 0;
    auto flush = [&] {
        if (colours)
            colours->XyzOf(batch, m, xyz);
        else
            XyzOfSrgbNumbers(batch, m, xyz);
        for (int i = 0; i < m; ++i)
            bin(batch[i], xyz + 3 * i, counts[batch[i]]);
        m = 0;
    };
    for (std::uint32_t c = 0; c < counts.size(); ++c)
        if (counts[c]) {
            batch[m++] = c;
            if (m == Batch)
                flush();
        }
    flush();
}

}  // namespace

const ScopeKindInfo& InfoOf(ScopeKind kind) { return Infos[int(kind)]; }

std::optional<ScopeKind> ScopeKindFromId(std::string_view id) {
    for (int k = 0; k < int(std::size(Infos)); ++k)
        if (id == Infos[k].id)
            return ScopeKind(k);
    return std::nullopt;
}

std::vector<ScopeBin> ScopeBinsOf(ScopeKind kind, const PixelView& picture, const RealColours* colours,
                                  std::int32_t size) {
    std::map<Keys, std::uint64_t> bins;
    const std::int64_t columns = std::max(1, size);
    if (kind == ScopeKind::YCbCr || kind == ScopeKind::Waveform || kind == ScopeKind::Parade) {
        // Of the file's values, in dense tables: (channel x column x) 256 x 256.
        const std::size_t planes = kind == ScopeKind::Parade ? 3 : 1, across = kind == ScopeKind::YCbCr ? 256 : std::size_t(columns);
        std::vector<std::uint64_t> dense(planes * across * 256, 0);
        for (std::int32_t y = 0; y < picture.height; ++y) {
            const Argb* row = picture.row(y);
            for (std::int32_t x = 0; x < picture.width; ++x) {
                const int r = int(row[x] >> 16 & 0xFF), g = int(row[x] >> 8 & 0xFF), b = int(row[x] & 0xFF);
                const std::size_t column = std::size_t(std::int64_t(x) * columns / picture.width);
                const double luma = Luma(r, g, b);
                if (kind == ScopeKind::YCbCr) {
                    ++dense[std::size_t(Rounded(128 + (b - luma) / 1.8556, 0, 255)) * 256 +
                            std::size_t(Rounded(128 + (r - luma) / 1.5748, 0, 255))];
                } else if (kind == ScopeKind::Waveform) {
                    ++dense[column * 256 + std::size_t(Rounded(luma, 0, 255))];
                } else {
                    ++dense[column * 256 + std::size_t(r)];
                    ++dense[(across + column) * 256 + std::size_t(g)];
                    ++dense[(2 * across + column) * 256 + std::size_t(b)];
                }
            }
        }
        std::vector<ScopeBin> out;
        for (std::size_t i = 0; i < dense.size(); ++i)
            if (dense[i]) {
                const auto low = std::int32_t(i % 256), high = std::int32_t(i / 256 % across), plane = std::int32_t(i / 256 / across);
                out.push_back(kind == ScopeKind::Parade ? ScopeBin{{plane, high, low}, dense[i]} : ScopeBin{{high, low, 0}, dense[i]});
            }
        return out;
    }
    switch (kind) {
    case ScopeKind::Histogram:
        ByColour(picture, colours, [&](std::uint32_t c, const double* xyz, std::uint64_t n) {
            bins[{0, std::int32_t(c >> 16 & 0xFF), 0}] += n;
            bins[{1, std::int32_t(c >> 8 & 0xFF), 0}] += n;
            bins[{2, std::int32_t(c & 0xFF), 0}] += n;
            bins[{3, Rounded(LabOfXyz(xyz[0], xyz[1], xyz[2]).L, 0, 100), 0}] += n;
        });
        break;
    case ScopeKind::Vectorscope:
        ByColour(picture, colours, [&](std::uint32_t, const double* xyz, std::uint64_t n) {
            const LabColor lab = LabOfXyz(xyz[0], xyz[1], xyz[2]);
            // A grey's a and b are zero, whatever the last bits of the arithmetic.
            auto bin = [](double v) { return std::clamp(std::int32_t(std::floor(std::abs(v) < 1e-6 ? 0 : v)), -128, 127); };
            bins[{bin(lab.a), bin(lab.b), 0}] += n;
        });
        break;
    case ScopeKind::Chromaticity:
        ByColour(picture, colours, [&](std::uint32_t, const double* xyz, std::uint64_t n) {
            const double sum = xyz[0] + xyz[1] + xyz[2];
            const double x = sum > 0 ? xyz[0] / sum : 0.3127, y = sum > 0 ? xyz[1] / sum : 0.3290;
            bins[{std::int32_t(std::floor(x / 0.005)), std::int32_t(std::floor(y / 0.005)), 0}] += n;
        });
        break;
    default:
        break;
    }
    std::vector<ScopeBin> out;
    out.reserve(bins.size());
    for (const auto& [keys, n] : bins)
        out.push_back({{keys[0], keys[1], keys[2]}, n});
    return out;
}

void WriteScopeCsv(ScopeKind kind, const std::vector<ScopeBin>& bins, std::ostream& out) {
    out << InfoOf(kind).header << '\n';
    static const char Channels[] = {'R', 'G', 'B', 'L'};
    char text[96];
    for (const ScopeBin& b : bins) {
        switch (kind) {
        case ScopeKind::Parade:
            std::snprintf(text, sizeof text, "%c,%d,%d,", Channels[b.key[0]], b.key[1], b.key[2]);
            break;
        case ScopeKind::Histogram:
            std::snprintf(text, sizeof text, "%c,%d,", Channels[b.key[0]], b.key[1]);
            break;
        case ScopeKind::Chromaticity:
            std::snprintf(text, sizeof text, "%.3f,%.3f,", b.key[0] * 0.005, b.key[1] * 0.005);
            break;
        default:
            std::snprintf(text, sizeof text, "%d,%d,", b.key[0], b.key[1]);
            break;
        }
        out << text << b.pixels << '\n';
    }
}
