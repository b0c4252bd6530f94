#pragma once
// The boxes of ISO base media files (HEIF, AVIF, JPEG XL's container, CR3),
// walked without decoding.
#include <cstdint>
#include <vector>

#include <QByteArray>

// A box: its type and its content, within the bytes given.
struct IsoBox {
    QByteArray type;
    const char* data = nullptr;
    qsizetype size = 0;
};

std::uint32_t BigEndian(const char* p, int bytes);

// The boxes one after another in data; those that run past its end are left out.
std::vector<IsoBox> BoxesIn(const char* data, qsizetype size);
const IsoBox* FindBox(const std::vector<IsoBox>& boxes, const char* type);

// The boxes within the top level's meta box (found: whether there is one);
// none without it. Their data lie in bytes, which must outlive them.
std::vector<IsoBox> MetaBoxes(const QByteArray& bytes, bool* found = nullptr);
// The primary item's number (meta's pitm); 0 where none is named.
std::uint32_t PrimaryItem(const QByteArray& bytes);

// False when the file ends before what it holds: a box at its top level
// that runs past the end, an item of its meta box (iloc) whose data lies
// past it, or, where the format needs one, no meta box at all after its
// ftyp. Anything the walk cannot follow is left to the decoder (true).
bool IsoBoxesComplete(const QByteArray& bytes, bool needsMeta = false);

// An iloc box's items: where each one's data lies, in the file (method 0),
// in meta's idat box (1) or in another item (2); base offsets added.
struct IlocExtent {
    std::uint64_t offset = 0, length = 0;  // length 0: to the end
};
struct IlocItem {
    std::uint32_t id = 0;
    int method = 0;
    std::uint64_t reference = 0;  // the data reference, 0: this file
    std::vector<IlocExtent> extents;
};
std::vector<IlocItem> IlocItems(const IsoBox& iloc);

// An item's type (its infe entry's: "hvc1", "av01", "grid", "iovl"...);
// empty where the file names none.
QByteArray ItemType(const QByteArray& bytes, std::uint32_t item);
// The first limit bytes of an item's data, in the file or in idat; empty
// where they cannot be found.
QByteArray ItemData(const QByteArray& bytes, std::uint32_t item, qsizetype limit);

// The properties (ipco's boxes) that meta's ipma box gives the item, in the
// order it gives them.
std::vector<IsoBox> ItemProperties(const QByteArray& bytes, std::uint32_t item);
