#include "ColorCount.h"

#include <algorithm>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "HugePageBuffer.h"
#include "Progress.h"
#include "Threads.h"

namespace {

// Computed with plain arithmetic so that the compiler can vectorise it:
// v * (n - 1) / 255 == (v * (n - 1) * 0x8081) >> 23 for every product below 65536.
[[gnu::always_inline]] inline std::uint32_t RgbCell(std::uint32_t v, std::uint32_t n) {
    const std::uint32_t m = n - 1;
    const std::uint32_t r = (((v >> 16) & 0xFF) * m * 0x8081u) >> 23;
    const std::uint32_t g = (((v >> 8) & 0xFF) * m * 0x8081u) >> 23;
    const std::uint32_t b = ((v & 0xFF) * m * 0x8081u) >> 23;
    return (r * n + g) * n + b;
}

}  // namespace

__attribute__((target_clones("avx2", "default")))
void CellIndices(const Argb* p, std::int32_t count, std::uint32_t n, std::uint32_t* out) {
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = RgbCell(p[i], n);
}

void CellIndices(const Argb* p, std::int32_t count, std::uint32_t n, const std::uint32_t* lookup, std::uint32_t* out) {
    if (!lookup) {
        CellIndices(p, count, n, out);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = lookup[p[i] & 0xFFFFFFu];
}

namespace {

// Long runs of one colour make consecutive increments hit one counter and wait
// on each other; interleaved histograms (lanes) break that chain.
template <int Lanes>
void CountRows(const PixelView& view, std::int32_t y0, std::int32_t y1, std::uint32_t n, const std::uint32_t* lookup,
               std::uint32_t* hist, std::size_t cells) {
    std::uint32_t* h[4];
    for (int k = 0; k < 4; ++k)
        h[k] = hist + (k % Lanes) * cells;
    constexpr std::int32_t Chunk = 512;
    alignas(64) std::uint32_t idx[Chunk];
    for (std::int32_t y = y0; y < y1; ++y) {
        const Argb* p = view.row(y);
        for (std::int32_t x0 = 0; x0 < view.width; x0 += Chunk) {
            const std::int32_t count = std::min(Chunk, view.width - x0);
            CellIndices(p + x0, count, n, lookup, idx);
            std::int32_t i = 0;
            for (; i + 4 <= count; i += 4) {
                ++h[0][idx[i]];
                ++h[1][idx[i + 1]];
                ++h[2][idx[i + 2]];
                ++h[3][idx[i + 3]];
            }
            for (; i < count; ++i)
                ++h[0][idx[i]];
        }
    }
}

void CountRowsIn(int lanes, const PixelView& view, std::int32_t y0, std::int32_t y1, std::uint32_t n,
                 const std::uint32_t* lookup, std::uint32_t* hist, std::size_t cells) {
    if (lanes == 4)
        CountRows<4>(view, y0, y1, n, lookup, hist, cells);
    else
        CountRows<1>(view, y0, y1, n, lookup, hist, cells);
}

// Counting with means keeps a cell's count and its red, green and blue sums
// in one word: the count in the top 10 bits, each sum in 18 bits below, so
// that one addition a pixel keeps all four. A word is emptied into wide
// counters when its count reaches 1023, before a sum could overflow
// (1023 x 255 < 2^18).
constexpr int PackedCount = 54;
constexpr std::uint64_t PackedFull = std::uint64_t(1023) << PackedCount;
constexpr std::uint64_t Sum18 = (std::uint64_t(1) << 18) - 1;

struct ChannelSums {
    std::uint64_t r = 0, g = 0, b = 0;
    void Add(std::uint64_t word) {
        r += (word >> 36) & Sum18, g += (word >> 18) & Sum18, b += word & Sum18;
    }
};

// One thread's counters: packed words in lanes, and the wide ones they are
// emptied into.
struct MeanCounters {
    std::uint64_t* packed;     // lanes x cells
    std::uint32_t* wideCount;  // cells
    ChannelSums* wideSums;     // cells
};

[[gnu::always_inline]] inline std::uint64_t Packed(std::uint64_t v) {
    return (std::uint64_t(1) << PackedCount) | ((v >> 16) & 0xFF) << 36 | ((v >> 8) & 0xFF) << 18 | (v & 0xFF);
}

// Each pixel's cell and packed word, in one pass over the pixels.
__attribute__((target_clones("avx2", "default")))
void CellsAndWords(const Argb* p, std::int32_t count, std::uint32_t n, std::uint32_t* cells, std::uint64_t* words) {
    for (std::int32_t i = 0; i < count; ++i) {
        cells[i] = RgbCell(p[i], n);
        words[i] = Packed(p[i]);
    }
}

// Through a space's lookup the cells are fetched one by one; the words are
// made apart, in vectors.
__attribute__((target_clones("avx2", "default")))
void Words(const Argb* p, std::int32_t count, std::uint64_t* words) {
    for (std::int32_t i = 0; i < count; ++i)
        words[i] = Packed(p[i]);
}

void CellsAndWords(const Argb* p, std::int32_t count, const std::uint32_t* lookup, std::uint32_t* cells,
                   std::uint64_t* words) {
    for (std::int32_t i = 0; i < count; ++i)
        cells[i] = lookup[p[i] & 0xFFFFFFu];
    Words(p, count, words);
}

template <int Lanes>
void CountRowsWithMeans(const PixelView& view, const PixelView& colours, std::int32_t y0, std::int32_t y1,
                        std::uint32_t n, const std::uint32_t* lookup, const MeanCounters& to, std::size_t cells) {
    std::uint64_t* h[4];
    for (int k = 0; k < 4; ++k)
        h[k] = to.packed + (k % Lanes) * cells;
    auto add = [&to](std::uint64_t* lane, std::uint32_t cell, std::uint64_t pixel) {
        std::uint64_t word = lane[cell] + pixel;
        if (word >= PackedFull) [[unlikely]] {
            to.wideCount[cell] += std::uint32_t(word >> PackedCount);
            to.wideSums[cell].Add(word);
            word = 0;
        }
        lane[cell] = word;
    };
    constexpr std::int32_t Chunk = 512;
    alignas(64) std::uint32_t idx[Chunk];
    alignas(64) std::uint64_t pixel[Chunk];
    const bool apart = colours.bits != view.bits;
    for (std::int32_t y = y0; y < y1; ++y) {
        const Argb* p = view.row(y);
        const Argb* c = colours.row(y);
        for (std::int32_t x0 = 0; x0 < view.width; x0 += Chunk) {
            const std::int32_t count = std::min(Chunk, view.width - x0);
            if (apart) {
                CellIndices(p + x0, count, n, lookup, idx);
                Words(c + x0, count, pixel);
            } else if (lookup) {
                CellsAndWords(p + x0, count, lookup, idx, pixel);
            } else {
                CellsAndWords(p + x0, count, n, idx, pixel);
            }
            std::int32_t i = 0;
            for (; i + 4 <= count; i += 4) {
                add(h[0], idx[i], pixel[i]);
                add(h[1], idx[i + 1], pixel[i + 1]);
                add(h[2], idx[i + 2], pixel[i + 2]);
                add(h[3], idx[i + 3], pixel[i + 3]);
            }
            for (; i < count; ++i)
                add(h[0], idx[i], pixel[i]);
        }
    }
}

// Lanes pay off when runs of one cell are common; when colours are scattered
// over a large grid, extra histograms only cost cache.
int ChooseLanes(const PixelView& view, std::uint32_t n, const std::uint32_t* lookup, std::size_t cells) {
    if (cells * 4 * sizeof(std::uint32_t) <= (std::size_t(512) << 10))
        return 4;
    constexpr std::int32_t Rows = 64, Span = 65;
    std::uint32_t idx[Span];
    int same = 0, pairs = 0;
    for (std::int32_t k = 0; k < Rows; ++k) {
        const std::int32_t y = static_cast<std::int32_t>(std::int64_t(view.height) * k / Rows);
        const std::int32_t count = std::min(Span, view.width);
        const std::int32_t x0 = (view.width - count) / 2;
        CellIndices(view.row(y) + x0, count, n, lookup, idx);
        for (std::int32_t i = 1; i < count; ++i, ++pairs)
            same += idx[i] == idx[i - 1];
    }
    return 2 * same >= pairs ? 4 : 1;
}

// A zeroed array in huge pages: fewer page faults and TLB misses for the
// large grids.
template <class T>
class Histogram {
public:
    explicit Histogram(std::size_t count) : memory_(count * sizeof(T)), count_(count) {
        std::memset(memory_.data, 0, count * sizeof(T));
    }
    T* data() const { return reinterpret_cast<T*>(memory_.data); }
    std::size_t size() const { return count_; }

private:
    HugePageBuffer memory_;
    std::size_t count_;
};

// Histograms kept between counts, zeroed by the merge that read them: a new
// one costs page faults and a zeroing pass, which a small picture or a
// region of one would pay for as much as for its pixels.
template <class T>
class HistogramPool {
public:
    static std::unique_ptr<Histogram<T>> Take(std::size_t count) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = free_.begin(); it != free_.end(); ++it)
                if ((*it)->size() == count) {
                    std::unique_ptr<Histogram<T>> h = std::move(*it);
                    free_.erase(it);
                    return h;
                }
        }
        return std::make_unique<Histogram<T>>(count);
    }
    // Takes back a histogram that is all zeros again; keeps the newest two.
    static void Give(std::unique_ptr<Histogram<T>> h) {
        if (!h)
            return;
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(h));
        if (free_.size() > 2)
            free_.erase(free_.begin());
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<std::unique_ptr<Histogram<T>>> free_;
};

// A channel's mean, rounded half up.
std::uint32_t Mean(std::uint64_t sum, std::uint64_t count) { return std::uint32_t((2 * sum + count) / (2 * count)); }

// Runs count(i, y0, y1) on each thread i for its band of rows (where
// someone listens to progress, the waiting thread's band in parts, each
// told as it is done: count adds to what thread i counted before), then,
// once every band is counted, merge(c0, c1) on each thread for its share of
// the cells; the first failure is rethrown.
void CountInBands(const PixelView& view, int threads, std::size_t cells,
                  const std::function<void(int, std::int32_t, std::int32_t)>& count,
                  const std::function<void(std::size_t, std::size_t)>& merge) {
    std::vector<std::exception_ptr> failures(threads);
    std::barrier counted(threads);
    const bool told = ProgressListened();
    RunOnThreads(
        threads,
        [&](int i) {
            try {
                const auto y0 = static_cast<std::int32_t>(std::int64_t(view.height) * i / threads);
                const auto y1 = static_cast<std::int32_t>(std::int64_t(view.height) * (i + 1) / threads);
                if (told && i == 0)
                    InToldParts(y0, y1, [&](std::int32_t a, std::int32_t b) { count(i, a, b); });
                else
                    count(i, y0, y1);
            } catch (...) {
                failures[i] = std::current_exception();
            }
            counted.arrive_and_wait();
            for (const auto& failure : failures)
                if (failure)
                    return;
            merge(cells * i / threads, cells * (i + 1) / threads);
        },
        failures);
}

// The counts alone, each thread's histograms added up cell by cell.
void CountOnThreads(const PixelView& view, std::uint32_t n, const std::uint32_t* lookup, int threads, int lanes,
                    std::size_t cells, std::uint32_t* out) {
    std::vector<std::unique_ptr<Histogram<std::uint32_t>>> partial(threads);
    CountInBands(
        view, threads, cells,
        [&](int i, std::int32_t y0, std::int32_t y1) {
            if (!partial[i])
                partial[i] = HistogramPool<std::uint32_t>::Take(cells * lanes);
            CountRowsIn(lanes, view, y0, y1, n, lookup, partial[i]->data(), cells);
        },
        [&](std::size_t c0, std::size_t c1) {
            for (const auto& part : partial)
                for (int lane = 0; lane < lanes; ++lane) {
                    std::uint32_t* in = part->data() + lane * cells;
                    for (std::size_t c = c0; c < c1; ++c) {
                        out[c] += in[c];
                        in[c] = 0;
                    }
                }
        });
    for (auto& part : partial)
        HistogramPool<std::uint32_t>::Give(std::move(part));
}

// The same with each cell's mean colour.
void CountWithMeansOnThreads(const PixelView& view, const PixelView& colours, std::uint32_t n,
                             const std::uint32_t* lookup, int threads, int lanes, std::size_t cells, std::uint32_t* out,
                             Argb* means, std::uint64_t* colourSum) {
    std::mutex summing;
    struct Part {
        std::unique_ptr<Histogram<std::uint64_t>> packed;
        std::unique_ptr<Histogram<std::uint32_t>> wideCount;
        std::unique_ptr<Histogram<ChannelSums>> wideSums;
    };
    std::vector<Part> parts(threads);
    CountInBands(
        view, threads, cells,
        [&](int i, std::int32_t y0, std::int32_t y1) {
            Part& part = parts[i];
            if (!part.packed) {
                part.packed = HistogramPool<std::uint64_t>::Take(cells * lanes);
                part.wideCount = HistogramPool<std::uint32_t>::Take(cells);
                part.wideSums = HistogramPool<ChannelSums>::Take(cells);
            }
            const MeanCounters to{part.packed->data(), part.wideCount->data(), part.wideSums->data()};
            if (lanes == 4)
                CountRowsWithMeans<4>(view, colours, y0, y1, n, lookup, to, cells);
            else
                CountRowsWithMeans<1>(view, colours, y0, y1, n, lookup, to, cells);
        },
        // Everything read is zeroed again, for the next count.
        [&](std::size_t c0, std::size_t c1) {
            ChannelSums all;
            for (std::size_t c = c0; c < c1; ++c) {
                std::uint64_t count = 0;
                ChannelSums sums;
                for (const Part& part : parts) {
                    if (std::uint32_t& wide = part.wideCount->data()[c]) {
                        ChannelSums& s = part.wideSums->data()[c];
                        count += wide, sums.r += s.r, sums.g += s.g, sums.b += s.b;
                        wide = 0, s = ChannelSums();
                    }
                    for (int lane = 0; lane < lanes; ++lane)
                        if (std::uint64_t& word = part.packed->data()[lane * cells + c]) {
                            count += word >> PackedCount;
                            sums.Add(word);
                            word = 0;
                        }
                }
                out[c] = std::uint32_t(count);
                if (count)
                    means[c] = 0xFF000000u | Mean(sums.r, count) << 16 | Mean(sums.g, count) << 8 | Mean(sums.b, count);
                all.r += sums.r, all.g += sums.g, all.b += sums.b;
            }
            const std::lock_guard<std::mutex> lock(summing);
            colourSum[0] += all.r, colourSum[1] += all.g, colourSum[2] += all.b;
        });
    for (Part& part : parts) {
        HistogramPool<std::uint64_t>::Give(std::move(part.packed));
        HistogramPool<std::uint32_t>::Give(std::move(part.wideCount));
        HistogramPool<ChannelSums>::Give(std::move(part.wideSums));
    }
}

}  // namespace

CellCounts CountCells(const PixelView& view, std::int32_t resolution, int threads, const std::uint32_t* lookup,
                      CellMeans means, const PixelView* colours) {
    CellCounts result;
    const std::size_t cells = static_cast<std::size_t>(resolution) * resolution * resolution;
    result.perCell.assign(cells, 0);
    if (means == CellMeans::Compute)
        result.meanColor.assign(cells, 0);
    if (!view.hasPixels())
        return result;
    result.total = PixelTotal(view.width, view.height);
    if (result.total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::overflow_error("The picture has too many pixels to count (" + std::to_string(view.width) + " x " +
                                  std::to_string(view.height) + ").");
    if (threads <= 0)
        threads = ThreadsFor(result.total);
    threads = std::min(threads, view.height);
    const auto n = static_cast<std::uint32_t>(resolution);
    const int lanes = ChooseLanes(view, n, lookup, cells);
    if (means == CellMeans::Compute)
        CountWithMeansOnThreads(view, colours && colours->hasPixels() ? *colours : view, n, lookup, threads, lanes, cells,
                                result.perCell.data(), result.meanColor.data(), result.colourSum);
    else
        CountOnThreads(view, n, lookup, threads, lanes, cells, result.perCell.data());
    return result;
}


struct CellCounter::Lanes {
    int count = 0;  // decided by the first rows
    std::unique_ptr<Histogram<std::uint32_t>> histogram;
};

CellCounter::CellCounter(std::int32_t resolution, const std::uint32_t* lookup)
    : resolution_(resolution), lookup_(lookup), lanes_(std::make_unique<Lanes>()) {
    // Made now, on the counting thread, not when the result is awaited.
    counts_.perCell.assign(std::size_t(resolution) * resolution * resolution, 0);
}

CellCounter::~CellCounter() = default;

void CellCounter::Add(const PixelView& rows) {
    if (!rows.hasPixels())
        return;
    const auto n = static_cast<std::uint32_t>(resolution_);
    const std::size_t cells = counts_.perCell.size();
    if (lanes_->count == 0) {
        lanes_->count = ChooseLanes(rows, n, lookup_, cells);
        lanes_->histogram = HistogramPool<std::uint32_t>::Take(cells * lanes_->count);
    }
    CountRowsIn(lanes_->count, rows, 0, rows.height, n, lookup_, lanes_->histogram->data(), cells);
    counts_.total += PixelTotal(rows.width, rows.height);
}

CellCounts CellCounter::Finish() {
    if (lanes_->histogram) {
        const std::size_t cells = counts_.perCell.size();
        const int lanes = lanes_->count;
        std::uint32_t* hist = lanes_->histogram->data();
        std::uint32_t* out = counts_.perCell.data();
        const int threads = ThreadsFor(cells * lanes * 4);
        std::vector<std::exception_ptr> failures(threads);
        RunOnThreads(
            threads,
            [&](int i) {
                const std::size_t c0 = cells * i / threads, c1 = cells * (i + 1) / threads;
                // Written once, not zeroed: this histogram is not kept for another count.
                for (int lane = 0; lane < lanes; ++lane) {
                    const std::uint32_t* in = hist + lane * cells;
                    for (std::size_t c = c0; c < c1; ++c)
                        out[c] += in[c];
                }
            },
            failures);
        lanes_->histogram.reset();
    }
    if (counts_.total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::overflow_error("The picture has too many pixels to count.");
    return std::move(counts_);
}

