#include "PresentColours.h"

#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "Threads.h"

namespace {

// The colours present in a picture, a bit each, a set a thread over its
// share of the rows, then joined.
ColourSet ColoursIn(const PixelView& photo, int threads) {
    if (!photo.hasPixels())
        return ColourSet(ColourWords, 0);
    std::vector<ColourSet> present(static_cast<std::size_t>(threads));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    RunOnThreads(
        threads,
        [&](int t) {
            try {
                ColourSet& bits = present[std::size_t(t)];
                bits.assign(ColourWords, 0);
                const std::int32_t y1 = std::int32_t(std::int64_t(photo.height) * (t + 1) / threads);
                for (std::int32_t y = std::int32_t(std::int64_t(photo.height) * t / threads); y < y1; ++y) {
                    const Argb* row = photo.row(y);
                    for (std::int32_t x = 0; x < photo.width; ++x) {
                        const std::uint32_t c = row[x] & 0xFFFFFFu;
                        bits[c >> 6] |= std::uint64_t(1) << (c & 63);
                    }
                }
            } catch (...) {
                failures[std::size_t(t)] = std::current_exception();
            }
        },
        failures);
    for (std::size_t t = 1; t < present.size(); ++t)
        for (std::size_t w = 0; w < ColourWords; ++w)
            present[0][w] |= present[t][w];
    return std::move(present[0]);
}

// The sets of the last pictures of known source, found or being found.
using FoundColours = std::shared_future<std::shared_ptr<const ColourSet>>;
std::mutex keptMutex;
std::vector<std::pair<PixelView, FoundColours>> keptColours;

bool SamePicture(const PixelView& a, const PixelView& b) {
    return a.source == b.source && a.bits == b.bits && a.width == b.width && a.height == b.height &&
           a.bytesPerLine == b.bytesPerLine;
}

// The kept set of the picture, if any; else, keep is set to receive it.
std::optional<FoundColours> KeptColoursOf(const PixelView& photo, std::promise<std::shared_ptr<const ColourSet>>& keep) {
    const std::lock_guard<std::mutex> lock(keptMutex);
    for (const auto& [view, found] : keptColours)
        if (SamePicture(view, photo))
            return found;
    keptColours.insert(keptColours.begin(), {photo, keep.get_future().share()});
    if (keptColours.size() > 2)
        keptColours.pop_back();
    return std::nullopt;
}

}  // namespace

std::shared_ptr<const ColourSet> PresentColours(const PixelView& photo) {
    const int threads = ThreadsFor(PixelTotal(photo.width, photo.height));
    if (photo.source == 0)
        return std::make_shared<const ColourSet>(ColoursIn(photo, threads));
    std::promise<std::shared_ptr<const ColourSet>> found;
    if (auto kept = KeptColoursOf(photo, found))
        return kept->get();  // waits while they are being found ahead
    try {
        auto set = std::make_shared<const ColourSet>(ColoursIn(photo, threads));
        found.set_value(set);
        return set;
    } catch (...) {
        found.set_exception(std::current_exception());
        throw;
    }
}

void FindColoursAhead(const PixelView& photo, std::shared_ptr<const void> keep) {
    if (photo.source == 0 || !photo.hasPixels())
        return;
    std::promise<std::shared_ptr<const ColourSet>> found;
    if (KeptColoursOf(photo, found))
        return;
    // One thread, the other core left to the person using the program.
    std::thread([photo, keep = std::move(keep), found = std::move(found)]() mutable {
        try {
            found.set_value(std::make_shared<const ColourSet>(ColoursIn(photo, 1)));
        } catch (...) {
            found.set_exception(std::current_exception());
        }
    }).detach();
}

