#include "CellLookup.h"

#include <bit>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "CellIndex.h"
#include "PresentColours.h"
#include "Threads.h"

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
    SpaceCellsOf(space_, n_, colours_.get(), &c, 1, &cell);
    return cell;
}

void CellLookup::Fill() {
    if (complete_)
        return;
    const ColorSpace space = space_;
    const std::int32_t n = n_;
    const RealColours* colours = colours_.get();
    ForRowBands(256, std::uint64_t(1) << 24, [&](std::int32_t r0, std::int32_t r1) {
        for (std::int32_t r = r0; r < r1; ++r)
            for (int g = 0; g < 256; ++g)
                SpaceRowCells(space, n, colours, r, g,
                              reinterpret_cast<std::uint32_t*>(table_->data) + (std::size_t(r) << 16) +
                                  (std::size_t(g) << 8));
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
        SpaceCellsOf(space_, n_, colours_.get(), wanted.data(), int(wanted.size()), cells.data());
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
    auto fits = [&](const std::shared_ptr<CellLookup>& l) {
        return l && l->Space() == space && l->Resolution() == n && l->MadeFor(colours.get());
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
