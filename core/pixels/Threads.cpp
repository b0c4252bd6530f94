#include "Threads.h"

#include <algorithm>
#include <thread>

#include "Progress.h"

// Both cores for a megapixel or more; starting a thread costs more than less.
int ThreadsFor(std::uint64_t pixels) {
    return pixels >= (1u << 20) ? int(std::max(1u, std::min(2u, std::thread::hardware_concurrency()))) : 1;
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

void ForRowBands(std::int32_t height, std::uint64_t pixels, const std::function<void(std::int32_t, std::int32_t)>& rows) {
    const int threads = std::max(1, std::min(ThreadsFor(pixels), height));
    std::vector<std::exception_ptr> failures(threads);
    // Where someone watches, the waiting thread's band goes in parts, each
    // told as it is done.
    const bool told = ProgressListened();
    RunOnThreads(
        threads,
        [&](int i) {
            try {
                const auto y0 = static_cast<std::int32_t>(std::int64_t(height) * i / threads);
                const auto y1 = static_cast<std::int32_t>(std::int64_t(height) * (i + 1) / threads);
                if (!told || i != 0) {
                    rows(y0, y1);
                    return;
                }
                constexpr int Parts = 32;
                for (int part = 0; part < Parts; ++part) {
                    const auto a = static_cast<std::int32_t>(y0 + std::int64_t(y1 - y0) * part / Parts);
                    const auto b = static_cast<std::int32_t>(y0 + std::int64_t(y1 - y0) * (part + 1) / Parts);
                    if (a < b)
                        rows(a, b);
                    ReportProgress(double(part + 1) / Parts);
                }
            } catch (...) {
                failures[i] = std::current_exception();
            }
        },
        failures);
}

