/*
 * Turns the dense count tables of a ScopeSet into sorted lists of occupied bins and prints such
 * lists as CSV. ScopeBinsOf has the set counted by ScopeSetOf and passes it to BinsOf, which picks
 * the kind's table and drops its zero entries. WriteScopeCsv then turns the whole-number keys back
 * into letters or units. The bins carry neither their kind nor their colour space, so the caller
 * must pass the same ones to both steps.
 */
#include "ScopeBins.h"

#include <cstdio>

namespace {

// The rows stand in the order of ScopeKind, because InfoOf indexes them by the enum's value and
// ScopeKindFromId returns the index as the kind. The assert below catches a wrong number of rows
// but not two swapped ones.
const ScopeKindInfo Infos[] = {
    {"vectorscope", "a,b,pixels", "Vectorscope"},
    {"ycbcr", "cb,cr,pixels", "Vectorscope, Y'CbCr"},
    {"waveform", "column,luma,pixels", "Waveform, luma"},
    {"parade", "channel,column,value,pixels", "RGB parade"},
    {"histogram", "channel,value,pixels", "Histogram"},
    {"chromaticity", "x,y,pixels", "Chromaticity"},
    {"lightness", "column,lightness,pixels", "Waveform, L*"},
    {"overlay", "channel,column,value,pixels", "RGB overlaid"},
};
static_assert(std::size(Infos) == ScopeKinds);

// The occupied entries of a dense table of rows x across, as bins keyed
// (first..., row, column) in ascending order.
template <typename T>
void Occupied(const std::vector<T>& dense, std::size_t across, std::int32_t offset, std::vector<ScopeBin>& out,
              std::int32_t plane = -1) {
    for (std::size_t i = 0; i < dense.size(); ++i)
        if (dense[i]) {
            // Entry 515 of a table 256 across gives high 2 and low 3. A plane of 0 or more goes in
            // front as the first key.
            const auto high = std::int32_t(i / across) - offset, low = std::int32_t(i % across) - offset;
            out.push_back(plane < 0 ? ScopeBin{{high, low, 0}, dense[i]} : ScopeBin{{plane, high, low}, dense[i]});
        }
}

// A transposed table ([second * n + first]) in the order of its first keys.
template <typename T>
void OccupiedTransposed(const std::vector<T>& dense, std::size_t n, std::int32_t offset, std::vector<ScopeBin>& out) {
    // The first key runs in the outer loop although it is the inner index of the table; that
    // yields ascending keys without a sort.
    for (std::size_t first = 0; first < n; ++first)
        for (std::size_t second = 0; second < dense.size() / n; ++second)
            if (const T pixels = dense[second * n + first])
                out.push_back({{std::int32_t(first) - offset, std::int32_t(second) - offset, 0}, pixels});
}

}  // namespace

const ScopeKindInfo& InfoOf(ScopeKind kind) { return Infos[int(kind)]; }

std::optional<ScopeKind> ScopeKindFromId(std::string_view id) {
    for (int k = 0; k < int(std::size(Infos)); ++k)
        if (id == Infos[k].id)
            return ScopeKind(k);
    return std::nullopt;
}

std::vector<ScopeBin> BinsOf(ScopeKind kind, const ScopeSet& s) {
    std::vector<ScopeBin> out;
    switch (kind) {
    case ScopeKind::Vectorscope:
        // The offset makes index 0 the key -128 and index 128 the neutral 0, on both axes.
        OccupiedTransposed(s.vectors, ScopeSet::Plane, 128, out);
        break;
    case ScopeKind::YCbCr:
        OccupiedTransposed(s.ycbcr, ScopeSet::Plane, 0, out);
        break;
    case ScopeKind::Chromaticity:
        OccupiedTransposed(s.chromaticity, ScopeSet::ChromaBins, 0, out);
        break;
    case ScopeKind::Waveform:
        Occupied(s.luma, 256, 0, out);
        break;
    case ScopeKind::Lightness:
        Occupied(s.lightness, 101, 0, out);
        break;
    case ScopeKind::Parade:
    case ScopeKind::Overlay: {
        const std::size_t plane = std::size_t(s.columns) * 256;
        // The three channels lie one after another, columns * 256 entries each. Copying one out
        // lets Occupied count its index from 0, and c becomes the first key.
        for (std::int32_t c = 0; c < 3; ++c)
            Occupied(std::vector<std::uint32_t>(s.parade.begin() + std::ptrdiff_t(c * plane),
                                                s.parade.begin() + std::ptrdiff_t((c + 1) * plane)),
                     256, 0, out, c);
        break;
    }
    case ScopeKind::Histogram:
        Occupied(s.histogram, 256, 0, out);
        break;
    }
    return out;
}

std::vector<ScopeBin> ScopeBinsOf(ScopeKind kind, const PixelView& picture, const RealColours* colours,
                                  std::int32_t size, bool oklab) {
    return BinsOf(kind, ScopeSetOf(picture, colours, size, oklab));
}

void WriteScopeCsv(ScopeKind kind, const std::vector<ScopeBin>& bins, std::ostream& out, bool oklab) {
    out << InfoOf(kind).header << '\n';
    static const char Channels[] = {'R', 'G', 'B', 'L'};
    char text[96];
    for (const ScopeBin& b : bins) {
        switch (kind) {
        case ScopeKind::Parade:
        case ScopeKind::Overlay:
            std::snprintf(text, sizeof text, "%c,%d,%d,", Channels[b.key[0]], b.key[1], b.key[2]);
            break;
        case ScopeKind::Histogram:
            std::snprintf(text, sizeof text, "%c,%d,", Channels[b.key[0]], b.key[1]);
            break;
        case ScopeKind::Chromaticity:
            std::snprintf(text, sizeof text, "%.3f,%.3f,", b.key[0] * ScopeSet::ChromaStep, b.key[1] * ScopeSet::ChromaStep);
            break;
        case ScopeKind::Vectorscope:
            // Oklab's keys count steps, so they are multiplied back; CIELAB's are whole units
            // already and print as they are.
            if (oklab) {
                std::snprintf(text, sizeof text, "%.3f,%.3f,", b.key[0] * ScopeSet::OklabStep, b.key[1] * ScopeSet::OklabStep);
                break;
            }
            [[fallthrough]];
        default:
            std::snprintf(text, sizeof text, "%d,%d,", b.key[0], b.key[1]);
            break;
        }
        out << text << b.pixels << '\n';
    }
}
