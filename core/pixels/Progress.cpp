/*
 * Keeps one progress listener for the whole process, with the thread that registered it, both
 * under one mutex; a report from another thread is dropped.
 */
#include "Progress.h"

#include <mutex>
#include <thread>

namespace {

std::mutex guard;
ProgressSink listener;
std::thread::id listening;

}  // namespace

ProgressSink ListenToProgress(ProgressSink sink) {
    const std::lock_guard<std::mutex> lock(guard);
    ProgressSink before = std::move(listener);
    listener = std::move(sink);
    listening = std::this_thread::get_id();
    return before;
}

bool ProgressListened() {
    const std::lock_guard<std::mutex> lock(guard);
    return listener && listening == std::this_thread::get_id();
}

void ReportProgress(double fraction) {
    ProgressSink sink;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!listener || listening != std::this_thread::get_id())
            return;
        // Copied under the lock but called outside it, so a sink may call ListenToProgress without
        // deadlock.
        sink = listener;
    }
    sink(fraction);
}
