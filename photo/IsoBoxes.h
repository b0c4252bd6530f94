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

// False when the file ends before what it holds: a box at its top level
// that runs past the end, an item of its meta box (iloc) whose data lies
// past it, or, where the format needs one, no meta box at all after its
// ftyp. Anything the walk cannot follow is left to the decoder (true).
bool IsoBoxesComplete(const QByteArray& bytes, bool needsMeta = false);

// The properties (ipco's boxes) that meta's ipma box gives the item, in the
// order it gives them.
std::vector<IsoBox> ItemProperties(const QByteArray& bytes, std::uint32_t item);
