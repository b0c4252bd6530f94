/*
 * Counts a JPEG's colours while it is still being decoded, so only a small ring of strips is held,
 * not the picture. CountJpeg checks the header against its limits, then decodes on the calling
 * thread while a second thread takes finished strips from a queue and counts them. One mutex
 * guards the queue and flags the two share; the pixels are read and written outside it, each slot
 * changing hands through those flags. JpegLooksComplete stands apart and walks the marker segments
 * without decoding.
 */
#include "JpegCount.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "JpegDecoder.h"

bool CountJpeg(const std::uint8_t* data, std::size_t size, std::int32_t resolution, CellCounts& counts,
               std::string& error) {
    JpegDecoder decoder;
    if (!decoder.ReadHeader(data, size)) {
        error = decoder.Error();
        return false;
    }
    // Converted through its profile by the loader, which needs LittleCMS.
    if (decoder.Cmyk() && !decoder.IccProfile().empty()) {
        error = "a CMYK JPEG with a profile is converted by the full tool";
        return false;
    }
    const std::int32_t width = decoder.Width();
    // Widened first: 65500 x 65500 is 4,290,250,000, past what 32 bits hold with a sign.
    if (std::int64_t(width) * decoder.Height() > MaxPhotoPixels) {
        error = "the picture is too large";
        return false;
    }
    // Strips of the decoder's batches in a ring: the decoder fills one while
    // the counter reads those before it.
    constexpr std::int32_t StripRows = 16, Slots = 6;
    const std::ptrdiff_t bytesPerLine = std::ptrdiff_t(width) * 4;
    if (decoder.DecoderMemory() + std::uint64_t(bytesPerLine) * StripRows * Slots > DecodeMemoryBudget()) {
        error = "the picture would take too much memory to decode";
        return false;
    }
    HugePageBuffer ring(std::size_t(bytesPerLine) * StripRows * Slots);
    auto slotOf = [&](std::int32_t y) { return (y / StripRows) % Slots; };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::int32_t, std::int32_t>> ready;  // rows decoded, not yet counted
    std::vector<bool> busy(Slots, false);
    bool finished = false;
    std::exception_ptr failure;

    std::thread counter([&] {
        try {
            CellCounter count(resolution);
            while (true) {
                std::pair<std::int32_t, std::int32_t> rows;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Strips still queued when finished is set are counted first; only an empty
                    // queue ends the loop.
                    changed.wait(lock, [&] { return !ready.empty() || finished; });
                    if (ready.empty())
                        break;
                    rows = ready.front();
                    ready.pop_front();
                }
                const std::int32_t slot = slotOf(rows.first);
                const PixelView strip{ring.data + slot * StripRows * bytesPerLine, width, rows.second - rows.first,
                                      bytesPerLine};
                count.Add(strip);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    // Freed only after Add has returned, as the decoder may overwrite the slot
                    // from here on.
                    busy[slot] = false;
                }
                changed.notify_all();
            }
            counts = count.Finish();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            failure = std::current_exception();
            finished = true;
            changed.notify_all();
        }
    });

    const bool decoded = decoder.Decode(
        [&](std::int32_t y) {
            const std::int32_t slot = slotOf(y);
            if (y % StripRows == 0) {
                std::unique_lock<std::mutex> lock(mutex);
                // Decode asks for a batch's rows in order, so one wait at its first row claims the
                // whole slot. A failed counter frees no more slots; without the test of failure
                // this would wait forever.
                changed.wait(lock, [&] { return !busy[slot] || failure; });
                busy[slot] = true;
            }
            return ring.data + (slot * StripRows + y % StripRows) * bytesPerLine;
        },
        [&](std::int32_t y0, std::int32_t y1) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ready.emplace_back(y0, y1);
            }
            changed.notify_all();
        });
    {
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        // After a failed decode the strips still waiting are dropped, so the join below comes
        // sooner.
        if (!decoded)
            ready.clear();
    }
    changed.notify_all();
    counter.join();
    // Read without the lock, since the counter's thread has ended; its exception goes on to the
    // caller.
    if (failure)
        std::rethrow_exception(failure);
    if (!decoded) {
        error = decoder.Error();
        return false;
    }
    return true;
}

bool JpegLooksComplete(const std::uint8_t* d, std::size_t size) {
    const auto n = static_cast<std::ptrdiff_t>(size);
    if (n < 2 || d[0] != 0xFF || d[1] != 0xD8)
        return true;
    // The segments before the first scan, by their lengths.
    std::ptrdiff_t i = 2;
    while (true) {
        if (i >= n)
            return false;
        if (d[i] != 0xFF)
            return true;  // not a marker where one belongs: the decoder judges
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const unsigned char m = d[i++];
        if (m == 0xD9)
            return true;
        // These markers stand alone, with no length after them to skip.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        // The length counts its own two bytes: 00 10 is 16, and adding it to i lands just past the
        // segment.
        const int length = (d[i] << 8) | d[i + 1];
        if (length < 2)
            return true;
        i += length;
        if (i > n)
            return false;
        if (m == 0xDA)
            break;
    }
    // The picture data ends with the end-of-image marker. Inside the scans a
    // 0xFF is always followed by 0x00, a restart or another marker, so the
    // marker is found by its bytes, whatever stray markers damaged data holds.
    for (std::ptrdiff_t k = n - 2; k >= i; --k)
        if (d[k] == 0xFF && d[k + 1] == 0xD9)
            return true;
    return false;
}
