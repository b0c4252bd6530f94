/*
 * Splits work on rows over threads and brings progress and exceptions back to the thread that
 * waits. ForRowBands gives each band a failure slot, RunOnThreads joins the helpers and rethrows
 * the first failure, and InToldParts cuts the caller's band so that it can report in between.
 * RunWhileTelling instead moves the work to a worker and leaves the caller free to pass progress
 * on.
 */
#include "Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Progress.h"

// Both cores for a megapixel or more; starting a thread costs more than less.
int ThreadsFor(std::uint64_t pixels) {
    // hardware_concurrency may return 0 when unknown, hence the floor of 1. A picture of 1024 x
    // 1024 is just large enough for two.
    return pixels >= (1u << 20) ? int(std::max(1u, std::min(2u, std::thread::hardware_concurrency()))) : 1;
}

void RunOnThreads(int threads, const std::function<void(int)>& run, const std::vector<std::exception_ptr>& failures) {
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(run, i);
    run(0);
    // Joined before any rethrow: destroying a thread that is still joinable ends the program.
    for (auto& h : helpers)
        h.join();
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void InToldParts(std::int32_t y0, std::int32_t y1, const std::function<void(std::int32_t, std::int32_t)>& rows) {
    constexpr int Parts = 32;
    for (int part = 0; part < Parts; ++part) {
        const auto a = static_cast<std::int32_t>(y0 + std::int64_t(y1 - y0) * part / Parts);
        const auto b = static_cast<std::int32_t>(y0 + std::int64_t(y1 - y0) * (part + 1) / Parts);
        // With fewer than 32 rows some parts are empty but still reported: of 10 rows, parts 0 to
        // 2 have none and part 3 has row 0.
        if (a < b)
            rows(a, b);
        ReportProgress(double(part + 1) / Parts);
    }
}

void RunWhileTelling(const std::function<void()>& work) {
    if (!ProgressListened()) {
        work();
        return;
    }
    // The listener is this thread's alone: taken for the wait, told from here, put back.
    ProgressSink listener = ListenToProgress(nullptr);
    std::atomic<double> latest{-1.0};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        // Registered from the worker, since a report counts only on the thread that registered the
        // listener.
        ListenToProgress([&latest](double fraction) { latest = fraction; });
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
            // Unlocked while the listener runs, so a slow one doesn't hold up the worker when it
            // sets done.
            lock.unlock();
            listener(latest);
            lock.lock();
        }
    }
    worker.join();
    // Comes after the join, because the worker's sink refers to the local latest.
    ListenToProgress(std::move(listener));
    if (failure)
        std::rethrow_exception(failure);
}

void ForRowBands(std::int32_t height, std::uint64_t pixels, const std::function<void(std::int32_t, std::int32_t)>& rows) {
    // Capped by height so that no band is empty; height 0 still makes one call with 0..0.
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
                if (told && i == 0)
                    InToldParts(y0, y1, rows);
                else
                    rows(y0, y1);
            } catch (...) {
                // An exception leaving a helper thread would end the program. Each band writes
                // only its own slot, so no lock is needed.
                failures[i] = std::current_exception();
            }
        },
        failures);
}

