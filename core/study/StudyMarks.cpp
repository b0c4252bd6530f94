// The regions and the marks of the study's photos.
#include <algorithm>

#include "Study.h"



void Study::SetRegion(Side side, const PhotoRegion& region) {
    StudiedPhoto& photo = Side_(side);
    // An empty region is turned away here with no signal; taking a region off is WholePhoto's
    // work.
    if (region.IsEmpty() || !region.FitsIn(photo.Pixels.width(), photo.Pixels.height()))
        return;
    photo.Region = region;
    emit RegionChanged(side);
    if (sceneReady_)
        Rebuild();
}

void Study::WholePhoto(Side side) {
    StudiedPhoto& photo = Side_(side);
    if (photo.Region.IsEmpty()) {
        ClearMarks();
        return;
    }
    photo.Region = PhotoRegion();
    emit RegionChanged(side);
    if (sceneReady_)
        Rebuild();
}

void Study::PixelClicked(Side side, std::int32_t x, std::int32_t y, bool shift) {
    const StudiedPhoto& photo = Photo(side);
    // A photo that is not loaded has width and height 0, so this turns away every click on it too.
    if (x < 0 || y < 0 || x >= photo.Pixels.width() || y >= photo.Pixels.height())
        return;
    // Pixels is ARGB32, so a row reads as Argb values. The file's own value is looked up, not the
    // one in Shown, which may have been converted to sRGB.
    MarkCell(CellOf(side, reinterpret_cast<const Argb*>(photo.Pixels.constScanLine(y))[x]), shift);
}

void Study::ShapeClicked(std::int32_t cell, bool shift) {
    if (cell < 0) {
        // With shift held, a click that misses the shapes leaves the marks as they are.
        if (!shift)
            ClearMarks();
        return;
    }
    MarkCell(cell, shift);
}

void Study::MarkCell(std::int32_t cell, bool shift) {
    if (cell < 0 || cell >= grid_.CellCount)
        return;
    // Shift takes away a cell that shows marked pixels (in either photo), and adds any other.
    bool held = false;
    // Settled over the photos before one is changed, so that all get the same action: if only B
    // shows cell 7 marked, a shift-click takes it from A as well.
    for (StudiedPhoto* photo : Photos())
        held = held || photo->Marked.Holds(cell);
    for (StudiedPhoto* photo : Photos()) {
        if (!shift || !held)
            SetCells(*photo, {cell}, {}, !shift);
        else
            SetCells(*photo, {}, {cell}, false);
    }
    // Called once, after the loop, so that the outlines are made from the finished counts of both
    // photos.
    MarksMoved();
}

void Study::ChangeCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed) {
    for (StudiedPhoto* photo : Photos())
        SetCells(*photo, added, removed, false);
    MarksMoved();
}

// Removals go before additions, so a cell in both lists ends up marked; fresh drops the earlier
// marks first.
void Study::SetCells(StudiedPhoto& photo, const std::vector<std::int32_t>& added,
                     const std::vector<std::int32_t>& removed, bool fresh) {
    std::shared_ptr<const CellLookup> keep;
    // The lookup is a bare pointer whose owner is keep, so keep must live until both mark changes
    // below are done.
    const std::uint32_t* lookup = Lookup(photo, keep);
    if (fresh) {
        photo.Marks.Clear();
        photo.MarksAreWholeCells = true;
    }
    const std::uint64_t* held = keep ? keep->Holds() : nullptr;
    photo.Marks.SetCells(removed, grid_.Resolution, lookup, false, held);
    photo.Marks.SetCells(added, grid_.Resolution, lookup, true, held);
    if (photo.MarksAreWholeCells) {
        // Only this call passes fresh on: it zeroes the counts even when removed is empty, and the
        // next one builds on the result.
        CountWholeCells(photo, removed, false, fresh);
        CountWholeCells(photo, added, true, false);
    } else {
        Recount(photo);
    }
}

// Marks that are whole cells of the grid hold exactly the pixels the grid
// counted in them: no pass over the photo.
void Study::CountWholeCells(StudiedPhoto& photo, const std::vector<std::int32_t>& cells, bool on, bool fresh) {
    const std::vector<std::uint32_t>& counted = photo.Counts.perCell;
    MarkedCounts& marked = photo.Marked;
    // Counts of another length belong to a grid with other cells, so they start again from zero.
    if (fresh || marked.perCell.size() != counted.size()) {
        marked.perCell.assign(counted.size(), 0);
        marked.total = 0;
    }
    for (const std::int32_t cell : cells) {
        if (cell < 0 || std::size_t(cell) >= counted.size())
            continue;
        std::uint32_t& held = marked.perCell[std::size_t(cell)];
        // The cell's old share leaves the total before the new one enters, so marking it twice
        // adds nothing: with a total of 50 and a cell of 20, it goes to 30 and back to 50. Taking
        // the cell away stops at 30.
        marked.total -= held;
        held = on ? counted[std::size_t(cell)] : 0;
        marked.total += held;
    }
}

void Study::MarkColours(const std::vector<Argb>& colours, bool shift) {
    for (StudiedPhoto* photo : Photos()) {
        if (!shift)
            photo->Marks.Clear();
        photo->Marks.SetColours(colours, true);
        // The colours may be just part of a cell, so the grid's count for the whole cell cannot
        // stand for them.
        Recount(*photo);
    }
    MarksMoved();
}

// The set is passed on as a pointer without a length, so bits must hold all 2^24 bits, which is
// 262144 words.
void Study::MarkColourSet(const std::vector<std::uint64_t>& bits, bool shift) {
    for (StudiedPhoto* photo : Photos()) {
        if (shift)
            photo->Marks.AddAll(bits.data());
        else
            photo->Marks.SetAll(bits.data());
        Recount(*photo);
    }
    MarksMoved();
}

void Study::ClearMarks() {
    for (StudiedPhoto* photo : Photos()) {
        photo->Marks.Clear();
        Recount(*photo);
    }
    MarksMoved();
}


