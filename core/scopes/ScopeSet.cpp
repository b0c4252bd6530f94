#include "ScopeSet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "ColourMath.h"
#include "Threads.h"

using namespace colourmath;

namespace {

// floor(v + 0.5) clamped: truncation differs from floor only below 0, which the clamp takes to low (>= 0).
int Rounded(double v, int low, int high) { return std::clamp(int(v + 0.5), low, high); }

// The counts of the 2^24 colours and their Y' and L* (Y' + 256 L*), kept
// between calls: the pages of a new 96 MB cost more than the pass. The
// counts are all zero between calls (each is cleared as it is read).
struct ColourTables {
    std::unique_ptr<std::uint32_t[]> counts{new std::uint32_t[std::size_t(1) << 24]()};
    std::unique_ptr<std::uint16_t[]> levels{new std::uint16_t[std::size_t(1) << 24]};
};
std::mutex tablesFree;
std::unique_ptr<ColourTables> kept;

// Lends the kept tables (new ones while another call has them), and takes them back.
class Tables {
public:
    Tables() {
        const std::lock_guard lock(tablesFree);
        t_ = kept ? std::move(kept) : std::make_unique<ColourTables>();
    }
    ~Tables() {
        const std::lock_guard lock(tablesFree);
        if (clean_)
            kept = std::move(t_);
    }
    ColourTables* operator->() { return t_.get(); }
    // The counts are all zero again.
    void Clean() { clean_ = true; }

private:
    std::unique_ptr<ColourTables> t_;
    bool clean_ = false;
};

// Runs run(t) on each of the threads, rethrowing the first failure once all are done.
void OnThreads(int threads, const std::function<void(int)>& run) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    RunOnThreads(
        threads,
        [&](int t) {
            try {
                run(t);
            } catch (...) {
                failures[std::size_t(t)] = std::current_exception();
            }
        },
        failures);
}

template <typename T>
void Add(std::vector<T>& into, const std::vector<T>& from) {
    for (std::size_t i = 0; i < into.size(); ++i)
        into[i] += from[i];
}

}  // namespace

std::int32_t LumaKeyOf(Argb colour) {
    return Rounded(Rec709Of(int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)).luma, 0, 255);
}

ColourKeys KeysOf(Argb colour, const double* xyz, bool oklab) {
    ColourKeys k;
    const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
    const Rec709 video = Rec709Of(r, g, b);
    k.luma = Rounded(video.luma, 0, 255);
    k.cb = Rounded(video.cb, 0, 255);
    k.cr = Rounded(video.cr, 0, 255);
    const LabColor lab = LabOfXyz(xyz[0], xyz[1], xyz[2]);
    k.lightness = Rounded(lab.L, 0, 100);
    const LabColor plane = oklab ? OklabOfXyz(xyz[0], xyz[1], xyz[2]) : lab;
    const double step = oklab ? ScopeSet::OklabStep : 1;
    // A grey's a and b are zero, whatever the last bits of the arithmetic.
    auto bin = [step](double v) {
        return std::clamp(std::int32_t(std::floor(std::abs(v) < 1e-6 ? 0 : v / step)), -128, 127);
    };
    k.a = bin(plane.a);
    k.b = bin(plane.b);
    double x, y;
    ChromaticityOf(xyz, x, y);
    k.x = std::clamp(std::int32_t(std::floor(x / ScopeSet::ChromaStep)), 0, ScopeSet::ChromaBins - 1);
    k.y = std::clamp(std::int32_t(std::floor(y / ScopeSet::ChromaStep)), 0, ScopeSet::ChromaBins - 1);
    return k;
}

ScopeSet ScopeSetOf(const PixelView& picture, const RealColours* colours, std::int32_t columns, bool oklab) {
    ScopeSet s;
    s.columns = std::max(1, columns);
    s.oklab = oklab;
    s.vectors.assign(ScopeSet::Plane * ScopeSet::Plane, 0);
    s.ycbcr.assign(ScopeSet::Plane * ScopeSet::Plane, 0);
    s.luma.assign(std::size_t(s.columns) * 256, 0);
    s.lightness.assign(std::size_t(s.columns) * 101, 0);
    s.parade.assign(std::size_t(s.columns) * 256 * 3, 0);
    s.histogram.assign(4 * 256, 0);
    s.chromaticity.assign(ScopeSet::ChromaBins * ScopeSet::ChromaBins, 0);
    if (!picture.hasPixels())
        return s;
    s.pixels = PixelTotal(picture.width, picture.height);

    // The first pass counts each colour: each thread, over every row, the
    // colours of its half of the cube.
    const int threads = std::min(2, ThreadsFor(s.pixels));
    Tables tables;
    std::uint32_t* const counts = tables->counts.get();
    OnThreads(threads, [&](int t) {
        const std::uint32_t half = threads == 1 ? 0u : std::uint32_t(t) << 23, mask = threads == 1 ? 0u : 1u << 23;
        for (std::int32_t y = 0; y < picture.height; ++y) {
            const Argb* row = picture.row(y);
            for (std::int32_t x = 0; x < picture.width; ++x) {
                const std::uint32_t c = row[x] & 0xFFFFFFu;
                if ((c & mask) == half)
                    ++counts[c];
            }
        }
    });

    // Then once a colour present, through the profile a batch at a time, on
    // both cores by halves of the cube: the bins that depend on the colour
    // alone, and its Y' and L* for the waveforms' pass. Each count is
    // cleared as it is read.
    std::uint16_t* const levels = tables->levels.get();
    struct ColourBins {
        std::vector<std::uint32_t> vectors, ycbcr, chromaticity;
        std::uint64_t histogram[4][256] = {};
    };
    std::vector<ColourBins> colourParts(static_cast<std::size_t>(threads));
    OnThreads(threads, [&](int t) {
        ColourBins& part = colourParts[std::size_t(t)];
        part.vectors.assign(s.vectors.size(), 0);
        part.ycbcr.assign(s.ycbcr.size(), 0);
        part.chromaticity.assign(s.chromaticity.size(), 0);
        constexpr int Batch = 256;
        std::uint32_t batch[Batch], n[Batch];
        double xyz[3 * Batch];
        int m = 0;
        auto flush = [&] {
            XyzOfColours(colours, batch, m, xyz);
            for (int i = 0; i < m; ++i) {
                const ColourKeys k = KeysOf(batch[i], xyz + 3 * i, oklab);
                part.vectors[std::size_t((k.b + 128) * ScopeSet::Plane + k.a + 128)] += n[i];
                part.ycbcr[std::size_t(k.cr * ScopeSet::Plane + k.cb)] += n[i];
                part.chromaticity[std::size_t(k.y * ScopeSet::ChromaBins + k.x)] += n[i];
                part.histogram[0][batch[i] >> 16 & 0xFF] += n[i];
                part.histogram[1][batch[i] >> 8 & 0xFF] += n[i];
                part.histogram[2][batch[i] & 0xFF] += n[i];
                part.histogram[3][k.lightness] += n[i];
                levels[batch[i]] = std::uint16_t(k.luma + 256 * k.lightness);
            }
            m = 0;
        };
        const std::uint32_t c0 = std::uint32_t((std::uint64_t(1) << 24) * std::uint64_t(t) / std::uint64_t(threads)),
                            c1 = std::uint32_t((std::uint64_t(1) << 24) * std::uint64_t(t + 1) / std::uint64_t(threads));
        for (std::uint32_t c = c0; c < c1; ++c)
            if (counts[c]) {
                n[m] = counts[c];
                counts[c] = 0;
                batch[m++] = c;
                if (m == Batch)
                    flush();
            }
        flush();
    });
    tables.Clean();
    for (const ColourBins& part : colourParts) {
        Add(s.vectors, part.vectors);
        Add(s.ycbcr, part.ycbcr);
        Add(s.chromaticity, part.chromaticity);
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 256; ++v)
                s.histogram[std::size_t(c * 256 + v)] += part.histogram[c][v];
    }

    // The second pass, by bands of rows: the waveforms, by column.
    struct ColumnBins {
        std::vector<std::uint32_t> luma, lightness, parade;
    };
    std::vector<ColumnBins> columnParts(static_cast<std::size_t>(threads));
    std::vector<std::int32_t> columnOf(std::size_t(picture.width));
    for (std::int32_t x = 0; x < picture.width; ++x)
        columnOf[std::size_t(x)] = ColumnOf(x, picture.width, s.columns);
    OnThreads(threads, [&](int t) {
        ColumnBins& part = columnParts[std::size_t(t)];
        part.luma.assign(s.luma.size(), 0);
        part.lightness.assign(s.lightness.size(), 0);
        part.parade.assign(s.parade.size(), 0);
        const std::size_t across = std::size_t(s.columns) * 256;
        const auto y0 = std::int32_t(std::int64_t(picture.height) * t / threads),
                   y1 = std::int32_t(std::int64_t(picture.height) * (t + 1) / threads);
        for (std::int32_t y = y0; y < y1; ++y) {
            const Argb* row = picture.row(y);
            for (std::int32_t x = 0; x < picture.width; ++x) {
                const std::uint32_t c = row[x] & 0xFFFFFFu;
                const std::size_t column = std::size_t(columnOf[std::size_t(x)]);
                const std::uint16_t level = levels[c];
                ++part.luma[column * 256 + (level & 0xFF)];
                ++part.lightness[column * 101 + (level >> 8)];
                ++part.parade[column * 256 + (c >> 16)];
                ++part.parade[across + column * 256 + (c >> 8 & 0xFF)];
                ++part.parade[2 * across + column * 256 + (c & 0xFF)];
            }
        }
    });
    for (const ColumnBins& part : columnParts) {
        Add(s.luma, part.luma);
        Add(s.lightness, part.lightness);
        Add(s.parade, part.parade);
    }
    return s;
}
