#include "ColorSpace.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "CellIndex.h"
#include "Threads.h"
#include "ColourMath.h"
#include "PresentColours.h"

using namespace colourmath;

namespace {

const ColorSpaceInfo Infos[] = {
    {"RGB", "rgb", {"r", "g", "b"}},
    {"HSV", "hsv", {"h", "s", "v"}},
    {"CIELAB", "lab", {"l", "a", "b"}},
    {"Oklab", "oklab", {"l", "a", "b"}},
};

// A grey's a and b are zero, whatever the last bits of the arithmetic.
[[gnu::always_inline]] inline double Snapped(double v) { return std::abs(v) < 1e-6 ? 0.0 : v; }

// Where L, a and b fall along the axes, in units of cells.
[[gnu::always_inline]] inline void LabUnits(const LabColor& c, std::int32_t n, double x[3]) {
    x[0] = c.L * (n / 100.0);
    x[1] = (Snapped(c.a) + 128) * (n / 256.0);
    x[2] = (Snapped(c.b) + 128) * (n / 256.0);
}

[[gnu::always_inline]] inline void OklabUnits(const LabColor& c, std::int32_t n, double x[3]) {
    x[0] = c.L * n;
    x[1] = (Snapped(c.a) + 0.4) * (n / 0.8);
    x[2] = (Snapped(c.b) + 0.4) * (n / 0.8);
}

// An index from a place in units of cells: its floor, clamped; for values
// clamped first, truncation is the floor, and both go into vectors.
[[gnu::always_inline]] inline std::int32_t IndexOfUnits(double v, std::int32_t n) {
    const double c = v < 0 ? 0.0 : v > n - 1 ? double(n - 1) : v;
    return static_cast<std::int32_t>(c);
}

// HSV's indices, exactly: the integer quotients as doubles, which for such
// small integers are exact before their floor.
[[gnu::always_inline]] inline SpaceIndices HsvIndices(int r, int g, int b, std::int32_t n) {
    const int mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b)), d = mx - mn;
    int t = mx == r ? g - b : mx == g ? b - r + 2 * d : r - g + 4 * d;
    t = t < 0 ? t + 6 * d : t;
    const double hue = double(n) * t / double(6 * (d > 0 ? d : 1));
    const double saturation = double(d) * (n - 1) / double(mx > 0 ? mx : 1);
    return {d == 0 ? 0 : static_cast<std::int32_t>(hue), mx == 0 ? 0 : static_cast<std::int32_t>(saturation),
            mx * (n - 1) / 255};
}

template <ColorSpace S>
[[gnu::always_inline]] inline SpaceIndices IndicesOfLinear(double R, double G, double B, std::int32_t n) {
    double x[3];
    if constexpr (S == ColorSpace::Lab)
        LabUnits(LabOfLinear(R, G, B), n, x);
    else
        OklabUnits(OklabOfLinear(R, G, B), n, x);
    return {IndexOfUnits(x[0], n), IndexOfUnits(x[1], n), IndexOfUnits(x[2], n)};
}

// The cells of the 256 colours (r, g, b) for every b, in vectors.
template <ColorSpace S>
[[gnu::always_inline]] inline void RowCells(int r, int g, std::int32_t n, std::uint32_t* out) {
    const auto& lin = SrgbLinear();
    for (int b = 0; b < 256; ++b) {
        SpaceIndices x;
        if constexpr (S == ColorSpace::Hsv)
            x = HsvIndices(r, g, b, n);
        else
            x = IndicesOfLinear<S>(lin[r], lin[g], lin[b], n);
        out[b] = std::uint32_t((x.i * n + x.j) * n + x.k);
    }
}

// The rows of each space, compiled for the machine's widest vectors too.
// AVX2 brings no fused multiply-add, so every bit is as in the plain code.
__attribute__((target_clones("avx2", "default"))) void HsvRow(int r, int g, std::int32_t n, std::uint32_t* out) {
    RowCells<ColorSpace::Hsv>(r, g, n, out);
}
__attribute__((target_clones("avx2", "default"))) void LabRow(int r, int g, std::int32_t n, std::uint32_t* out) {
    RowCells<ColorSpace::Lab>(r, g, n, out);
}
__attribute__((target_clones("avx2", "default"))) void OklabRow(int r, int g, std::int32_t n, std::uint32_t* out) {
    RowCells<ColorSpace::Oklab>(r, g, n, out);
}

// The cells of 256 colours given as X, Y and Z (D65), CIELAB's and Oklab's
// unclipped, in vectors.
template <ColorSpace S>
[[gnu::always_inline]] inline std::uint32_t XyzCell(double X, double Y, double Z, std::int32_t n) {
    double x[3];
    if constexpr (S == ColorSpace::Lab) {
        LabUnits(LabOfXyz(X, Y, Z), n, x);
    } else {
        // Linear sRGB, unclipped: the inverse of the matrix the formulas start from.
        double R, G, B;
        LinearOfXyz(X, Y, Z, R, G, B);
        OklabUnits(OklabOfLinear<true>(R, G, B), n, x);
    }
    return std::uint32_t((IndexOfUnits(x[0], n) * n + IndexOfUnits(x[1], n)) * n + IndexOfUnits(x[2], n));
}

template <ColorSpace S>
[[gnu::always_inline]] inline void XyzCells(const double* xyz, std::int32_t n, std::uint32_t* out) {
    for (int b = 0; b < 256; ++b)
        out[b] = XyzCell<S>(xyz[3 * b], xyz[3 * b + 1], xyz[3 * b + 2], n);
}
__attribute__((target_clones("avx2", "default"))) void LabXyzRow(const double* xyz, std::int32_t n,
                                                                  std::uint32_t* out) {
    XyzCells<ColorSpace::Lab>(xyz, n, out);
}
__attribute__((target_clones("avx2", "default"))) void OklabXyzRow(const double* xyz, std::int32_t n,
                                                                    std::uint32_t* out) {
    XyzCells<ColorSpace::Oklab>(xyz, n, out);
}

// The cells of up to 256 colours given as linear sRGB, in vectors.
template <ColorSpace S>
[[gnu::always_inline]] inline void LinearCells(const double* lin, int count, std::int32_t n, std::uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        const SpaceIndices x = IndicesOfLinear<S>(lin[3 * i], lin[3 * i + 1], lin[3 * i + 2], n);
        out[i] = std::uint32_t((x.i * n + x.j) * n + x.k);
    }
}
__attribute__((target_clones("avx2", "default"))) void LabLinearCells(const double* lin, int count, std::int32_t n,
                                                                       std::uint32_t* out) {
    LinearCells<ColorSpace::Lab>(lin, count, n, out);
}
__attribute__((target_clones("avx2", "default"))) void OklabLinearCells(const double* lin, int count,
                                                                         std::int32_t n, std::uint32_t* out) {
    LinearCells<ColorSpace::Oklab>(lin, count, n, out);
}

// HSV's cells of 256 colours given in sRGB's 8 bits, in vectors.
__attribute__((target_clones("avx2", "default"))) void HsvSrgbRow(const std::uint8_t* rgb, std::int32_t n,
                                                                   std::uint32_t* out) {
    for (int b = 0; b < 256; ++b) {
        const SpaceIndices x = HsvIndices(rgb[3 * b], rgb[3 * b + 1], rgb[3 * b + 2], n);
        out[b] = std::uint32_t((x.i * n + x.j) * n + x.k);
    }
}

// The cells of count scattered colours, as their rows would give them.
void ScatteredCells(ColorSpace space, std::int32_t n, const RealColours* colours, const std::uint32_t* in, int count,
                    std::uint32_t* out) {
    constexpr int Batch = 256;
    if (!colours && (space == ColorSpace::Lab || space == ColorSpace::Oklab)) {
        const auto& srgb = SrgbLinear();
        double lin[3 * Batch];
        for (int at = 0; at < count; at += Batch) {
            const int m = std::min(Batch, count - at);
            for (int i = 0; i < m; ++i) {
                const std::uint32_t c = in[at + i];
                lin[3 * i] = srgb[c >> 16 & 0xFF];
                lin[3 * i + 1] = srgb[c >> 8 & 0xFF];
                lin[3 * i + 2] = srgb[c & 0xFF];
            }
            if (space == ColorSpace::Lab)
                LabLinearCells(lin, m, n, out + at);
            else
                OklabLinearCells(lin, m, n, out + at);
        }
        return;
    }
    if (!colours) {
        for (int i = 0; i < count; ++i) {
            const SpaceIndices x = IndicesOf(space, in[i], n);
            out[i] = std::uint32_t((x.i * n + x.j) * n + x.k);
        }
        return;
    }
    double xyz[3 * Batch];
    std::uint8_t rgb[3 * Batch];
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        if (space == ColorSpace::Hsv) {
            colours->SrgbOf(in + at, m, rgb);
            for (int i = 0; i < m; ++i) {
                const SpaceIndices x = HsvIndices(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], n);
                out[at + i] = std::uint32_t((x.i * n + x.j) * n + x.k);
            }
            continue;
        }
        colours->XyzOf(in + at, m, xyz);
        for (int i = 0; i < m; ++i)
            out[at + i] = space == ColorSpace::Lab
                              ? XyzCell<ColorSpace::Lab>(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], n)
                              : XyzCell<ColorSpace::Oklab>(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], n);
    }
}

}  // namespace

namespace {

// The colour at a cell's centre, brought into the sRGB gamut by clamping.
Argb CentreColor(ColorSpace space, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t n) {
    const double ci = (i + 0.5) / n, cj = (j + 0.5) / n, ck = (k + 0.5) / n;
    switch (space) {
    case ColorSpace::Rgb:
        break;
    case ColorSpace::Hsv: {
        // Saturation and value index on N - 1 steps, hue on N.
        const double h = ci * 6, sat = std::min(1.0, (j + 0.5) / (n - 1)), val = std::min(1.0, (k + 0.5) / (n - 1));
        const double c = val * sat, x = c * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = val - c;
        const int sector = int(h) % 6;
        const double rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
        auto byte = [&](double v) { return Argb(std::clamp(int(std::lround((v + m) * 255)), 0, 255)); };
        return 0xFF000000u | byte(rgb[sector][0]) << 16 | byte(rgb[sector][1]) << 8 | byte(rgb[sector][2]);
    }
    case ColorSpace::Lab:
        return SrgbOfCieLab({ci * 100, cj * 256 - 128, ck * 256 - 128});
    case ColorSpace::Oklab: {
        return SrgbOfOklab({ci, cj * 0.8 - 0.4, ck * 0.8 - 0.4});
    }
    }
    return 0xFF000000u;
}

}  // namespace

const ColorSpaceInfo& InfoOf(ColorSpace space) { return Infos[int(space)]; }

std::optional<ColorSpace> ColorSpaceFromId(std::string_view id) {
    for (const ColorSpace s : AllColorSpaces)
        if (id == InfoOf(s).id)
            return s;
    return std::nullopt;
}

SpaceIndices IndicesOf(ColorSpace space, Argb c, std::int32_t n) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    const auto& lin = SrgbLinear();
    switch (space) {
    case ColorSpace::Rgb:
        return {ChannelIndex(r, n), ChannelIndex(g, n), ChannelIndex(b, n)};
    case ColorSpace::Hsv:
        return HsvIndices(r, g, b, n);
    case ColorSpace::Lab:
        return IndicesOfLinear<ColorSpace::Lab>(lin[r], lin[g], lin[b], n);
    case ColorSpace::Oklab:
        return IndicesOfLinear<ColorSpace::Oklab>(lin[r], lin[g], lin[b], n);
    }
    return {};
}

std::int32_t RealCellOf(ColorSpace space, Argb color, std::int32_t n, const RealColours& colours) {
    const std::uint32_t c = color & 0xFFFFFFu;
    std::uint32_t cell = 0;
    ScatteredCells(space, n, &colours, &c, 1, &cell);
    return std::int32_t(cell);
}

Argb SpaceCellColor(ColorSpace space, std::int32_t cell, std::int32_t n) {
    const std::int32_t i = cell / (n * n), j = cell / n % n, k = cell % n;
    return space == ColorSpace::Rgb ? CellColor(i, j, k, n) : CentreColor(space, i, j, k, n);
}

namespace {

// Two lookups kept, the last used first: two photos compared, each with its
// own colours; and a table's memory made ahead for the next.
std::mutex keptMutex;
std::shared_ptr<CellLookup> keptLookups[2];
std::unique_ptr<HugePageBuffer> spareTable;
constexpr std::size_t TableBytes = sizeof(std::uint32_t) << 24;

}  // namespace

CellLookup::CellLookup(ColorSpace space, std::int32_t n, std::shared_ptr<const RealColours> colours,
                       std::unique_ptr<HugePageBuffer> table)
    : space_(space), n_(n), colours_(std::move(colours)),
      table_(table ? std::move(table) : std::make_unique<HugePageBuffer>(TableBytes)) {}

void CellLookup::Reset(ColorSpace space, std::int32_t n, std::shared_ptr<const RealColours> colours) {
    space_ = space;
    n_ = n;
    colours_ = std::move(colours);
    complete_ = false;
    held_.clear();
    filledFor_.clear();
}

bool CellLookup::HoldsAllOf(const PixelView& photo) const {
    if (complete_ || !photo.hasPixels())
        return true;
    const auto at = reinterpret_cast<std::uintptr_t>(photo.bits);
    for (const PixelView& whole : filledFor_) {
        const auto from = reinterpret_cast<std::uintptr_t>(whole.bits);
        if (photo.source == 0 || photo.source != whole.source || photo.bytesPerLine != whole.bytesPerLine || at < from)
            continue;
        const std::ptrdiff_t offset = std::ptrdiff_t(at - from);
        const std::ptrdiff_t y = offset / whole.bytesPerLine, x = offset % whole.bytesPerLine / 4;
        if (x + photo.width <= whole.width && y + photo.height <= whole.height)
            return true;
    }
    return false;
}

std::uint32_t CellLookup::CellOf(Argb color) const {
    const std::uint32_t c = color & 0xFFFFFFu;
    if (complete_ || (!held_.empty() && held_[c >> 6] >> (c & 63) & 1))
        return Table()[c];
    std::uint32_t cell = 0;
    ScatteredCells(space_, n_, colours_.get(), &c, 1, &cell);
    return cell;
}

void CellLookup::Fill() {
    if (complete_)
        return;
    const ColorSpace space = space_;
    const std::int32_t n = n_;
    const RealColours* colours = colours_.get();
    ForRowBands(256, std::uint64_t(1) << 24, [&](std::int32_t r0, std::int32_t r1) {
        std::vector<double> xyz(colours ? 3 * 256 : 0);
        std::uint8_t rgb[3 * 256];
        for (std::int32_t r = r0; r < r1; ++r)
            for (int g = 0; g < 256; ++g) {
                std::uint32_t* row =
                    reinterpret_cast<std::uint32_t*>(table_->data) + (std::size_t(r) << 16) + (std::size_t(g) << 8);
                if (colours && space == ColorSpace::Hsv) {
                    colours->SrgbRow(r, g, rgb);
                    HsvSrgbRow(rgb, n, row);
                    continue;
                }
                if (colours) {
                    colours->XyzRow(r, g, xyz.data());
                    if (space == ColorSpace::Lab)
                        LabXyzRow(xyz.data(), n, row);
                    else
                        OklabXyzRow(xyz.data(), n, row);
                    continue;
                }
                switch (space) {
                case ColorSpace::Hsv:
                    HsvRow(r, g, n, row);
                    break;
                case ColorSpace::Lab:
                    LabRow(r, g, n, row);
                    break;
                case ColorSpace::Oklab:
                    OklabRow(r, g, n, row);
                    break;
                case ColorSpace::Rgb:
                    for (int b = 0; b < 256; ++b)
                        row[b] = std::uint32_t(CellIndex(0xFF000000u | Argb(r) << 16 | Argb(g) << 8 | Argb(b), n));
                    break;
                }
            }
    });
    complete_ = true;
    held_.clear();
    held_.shrink_to_fit();
    filledFor_.clear();
}

void CellLookup::FillFor(std::initializer_list<PixelView> given) {
    // A picture filled for before costs no pass over its pixels again.
    std::vector<PixelView> photos;
    std::uint64_t pixels = 0;
    for (const PixelView& photo : given)
        if (!HoldsAllOf(photo)) {
            photos.push_back(photo);
            pixels += PixelTotal(photo.width, photo.height);
        }
    if (photos.empty())
        return;
    std::vector<std::shared_ptr<const ColourSet>> present;
    for (const PixelView& photo : photos)
        present.push_back(PresentColours(photo));
    if (held_.empty())
        held_.assign(ColourWords, 0);
    // What is present and not held yet, a band of colours a thread.
    std::uint32_t* table = reinterpret_cast<std::uint32_t*>(table_->data);
    ForRowBands(256, pixels, [&](std::int32_t r0, std::int32_t r1) {
        std::vector<std::uint32_t> wanted, cells;
        for (std::size_t w = std::size_t(r0) << 10; w < std::size_t(r1) << 10; ++w) {
            std::uint64_t word = 0;
            for (const auto& bits : present)
                word |= (*bits)[w];
            word &= ~held_[w];
            if (!word)
                continue;
            held_[w] |= word;
            for (; word; word &= word - 1)
                wanted.push_back(std::uint32_t(w << 6) + std::uint32_t(std::countr_zero(word)));
        }
        cells.resize(wanted.size());
        ScatteredCells(space_, n_, colours_.get(), wanted.data(), int(wanted.size()), cells.data());
        for (std::size_t i = 0; i < wanted.size(); ++i)
            table[wanted[i]] = cells[i];
    });
    for (const PixelView& photo : photos)
        if (photo.source != 0)
            filledFor_.push_back(photo);
    // The last few: a slide show's photos come and go.
    if (filledFor_.size() > 8)
        filledFor_.erase(filledFor_.begin(), filledFor_.end() - 8);
}

void CellLookup::MakeRoomAhead() {
    {
        const std::lock_guard<std::mutex> lock(keptMutex);
        if (spareTable)
            return;
        for (const auto& l : keptLookups)
            if (l && l.use_count() == 1)
                return;
    }
    // Fresh pages cost a fault each, tens of milliseconds for a table:
    // paid here, not when the next colour space is chosen.
    std::thread([] {
        try {
            auto table = std::make_unique<HugePageBuffer>(TableBytes);
            std::memset(table->data, 0, TableBytes);
            const std::lock_guard<std::mutex> lock(keptMutex);
            if (!spareTable)
                spareTable = std::move(table);
        } catch (const std::bad_alloc&) {
            // Then the next lookup makes its own.
        }
    }).detach();
}

std::shared_ptr<const CellLookup> CellLookup::For(ColorSpace space, std::int32_t n,
                                                  std::shared_ptr<const RealColours> colours,
                                                  std::initializer_list<PixelView> photos) {
    if (space == ColorSpace::Rgb)
        return nullptr;
    auto& kept = keptLookups;
    const std::lock_guard<std::mutex> lock(keptMutex);
    const std::uint64_t identity = colours ? colours->Identity() : 0;
    auto fits = [&](const std::shared_ptr<CellLookup>& l) {
        return l && l->Space() == space && l->Resolution() == n && l->ColoursIdentity() == identity;
    };
    if (!fits(kept[0]))
        std::swap(kept[0], kept[1]);
    if (!fits(kept[0])) {
        // The one used longer ago makes room; filled anew in the same memory,
        // since fresh pages cost a fault each.
        if (kept[0] && kept[0].use_count() == 1)
            kept[0]->Reset(space, n, std::move(colours));
        else
            kept[0] = std::make_shared<CellLookup>(space, n, std::move(colours), std::move(spareTable));
    }
    // HSV of sRGB's numbers is integer arithmetic: every colour costs less
    // than finding a photo's.
    if (photos.size() == 0 || (space == ColorSpace::Hsv && !kept[0]->colours_))
        kept[0]->Fill();
    else
        kept[0]->FillFor(photos);
    return kept[0];
}
