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

// Computed with plain arithmetic so that the compiler can vectorise it:
// v * (n - 1) / 255 == (v * (n - 1) * 0x8081) >> 23 for every product below 65536.
__attribute__((target_clones("avx2", "default")))
void CellIndices(const Argb* p, std::int32_t count, std::uint32_t n, std::uint32_t* out) {
    const std::uint32_t m = n - 1;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t v = p[i];
        const std::uint32_t r = (((v >> 16) & 0xFF) * m * 0x8081u) >> 23;
        const std::uint32_t g = (((v >> 8) & 0xFF) * m * 0x8081u) >> 23;
        const std::uint32_t b = ((v & 0xFF) * m * 0x8081u) >> 23;
        out[i] = (r * n + g) * n + b;
    }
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

// A zeroed histogram in huge pages: fewer page faults and TLB misses for
// the large grids.
class Histogram {
public:
    explicit Histogram(std::size_t count) : memory_(count * sizeof(std::uint32_t)), count_(count) {
        std::memset(memory_.data, 0, count * sizeof(std::uint32_t));
    }
    std::uint32_t* data() const { return reinterpret_cast<std::uint32_t*>(memory_.data); }
    std::size_t size() const { return count_; }

private:
    HugePageBuffer memory_;
    std::size_t count_;
};

// Both cores for a megapixel or more; starting a thread costs more than less.
int ThreadsFor(std::uint64_t pixels) {
    return pixels >= (1u << 20) ? int(std::max(1u, std::min(2u, std::thread::hardware_concurrency()))) : 1;
}


// Histograms kept between counts, zeroed by the merge that read them: a new
// one costs page faults and a zeroing pass, which a small picture or a
// region of one would pay for as much as for its pixels.
class HistogramPool {
public:
    static std::unique_ptr<Histogram> Take(std::size_t count) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = free_.begin(); it != free_.end(); ++it)
                if ((*it)->size() == count) {
                    std::unique_ptr<Histogram> h = std::move(*it);
                    free_.erase(it);
                    return h;
                }
        }
        return std::make_unique<Histogram>(count);
    }
    // Takes back a histogram that is all zeros again; keeps the newest two.
    static void Give(std::unique_ptr<Histogram> h) {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(h));
        if (free_.size() > 2)
            free_.erase(free_.begin());
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<std::unique_ptr<Histogram>> free_;
};

}  // namespace

CellCounts CountCells(const PixelView& view, std::int32_t resolution, int threads, const std::uint32_t* lookup) {
    CellCounts result;
    const std::size_t cells = static_cast<std::size_t>(resolution) * resolution * resolution;
    result.perCell.assign(cells, 0);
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
    std::vector<std::unique_ptr<Histogram>> partial(threads);
    std::vector<std::exception_ptr> failures(threads);
    std::uint32_t* out = result.perCell.data();
    std::barrier counted(threads);
    // Each thread counts its band of rows, then adds up its share of the cells
    // over every thread's histograms.
    auto run = [&](int i) {
        const std::int32_t y0 = static_cast<std::int32_t>(std::int64_t(view.height) * i / threads);
        const std::int32_t y1 = static_cast<std::int32_t>(std::int64_t(view.height) * (i + 1) / threads);
        try {
            partial[i] = HistogramPool::Take(cells * lanes);
            if (lanes == 4)
                CountRows<4>(view, y0, y1, n, lookup, partial[i]->data(), cells);
            else
                CountRows<1>(view, y0, y1, n, lookup, partial[i]->data(), cells);
        } catch (...) {
            failures[i] = std::current_exception();
        }
        counted.arrive_and_wait();
        for (const auto& failure : failures)
            if (failure)
                return;
        const std::size_t c0 = cells * i / threads, c1 = cells * (i + 1) / threads;
        for (const auto& part : partial)
            for (int lane = 0; lane < lanes; ++lane) {
                std::uint32_t* in = part->data() + lane * cells;
                for (std::size_t c = c0; c < c1; ++c) {
                    out[c] += in[c];
                    in[c] = 0;
                }
            }
    };
    RunOnThreads(threads, run, failures);
    for (auto& part : partial)
        HistogramPool::Give(std::move(part));
    return result;
}

void StoreShares(const CellCounts& counts, ColorCell* cells, std::int32_t cellCount) {
    const std::uint64_t total = counts.total;
    if (total == 0)
        return;
    const ShareOfTotal share(total);
    const std::int32_t n = std::min<std::int32_t>(cellCount, static_cast<std::int32_t>(counts.perCell.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint64_t c = counts.perCell[i];
        cells[i].Count = c == 0 ? 0 : static_cast<std::int32_t>(share(c));
    }
}

void ForRowBands(std::int32_t height, std::uint64_t pixels, const std::function<void(std::int32_t, std::int32_t)>& rows) {
    const int threads = std::max(1, std::min(ThreadsFor(pixels), height));
    std::vector<std::exception_ptr> failures(threads);
    RunOnThreads(
        threads,
        [&](int i) {
            try {
                rows(static_cast<std::int32_t>(std::int64_t(height) * i / threads),
                     static_cast<std::int32_t>(std::int64_t(height) * (i + 1) / threads));
            } catch (...) {
                failures[i] = std::current_exception();
            }
        },
        failures);
}

struct CellCounter::Lanes {
    int count = 0;  // decided by the first rows
    std::unique_ptr<Histogram> histogram;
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
        lanes_->histogram = HistogramPool::Take(cells * lanes_->count);
    }
    if (lanes_->count == 4)
        CountRows<4>(rows, 0, rows.height, n, lookup_, lanes_->histogram->data(), cells);
    else
        CountRows<1>(rows, 0, rows.height, n, lookup_, lanes_->histogram->data(), cells);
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

void RunOnThreads(int threads, const std::function<void(int)>& run, const std::vector<std::exception_ptr>& failures) {
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(run, i);
    run(0);
    for (auto& h : helpers)
        h.join();
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
