#include "IsoBoxes.h"

std::uint32_t BigEndian(const char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | std::uint8_t(p[i]);
    return v;
}

namespace {

std::uint64_t Number(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | std::uint8_t(p[i]);
    return v;
}

// A box's length and header at data: false where it cannot be read.
bool BoxAt(const char* data, qsizetype left, std::uint64_t& length, qsizetype& header) {
    if (left < 8)
        return false;
    length = BigEndian(data, 4), header = 8;
    if (length == 1) {
        if (left < 16)
            return false;
        length = Number(data + 8, 8), header = 16;
    } else if (length == 0) {
        length = std::uint64_t(left);  // to the end of the file
    }
    return length >= std::uint64_t(header);
}

// The end of every extent of every item of an iloc box, past the file's
// size: false. Version 0 to 2, extents in the file itself (construction
// method 0) only.
bool ExtentsWithin(const IsoBox& iloc, std::uint64_t fileSize) {
    const char* p = iloc.data;
    const char* end = p + iloc.size;
    if (iloc.size < 8)
        return true;
    const int version = std::uint8_t(p[0]);
    if (version > 2)
        return true;
    const int offsetSize = std::uint8_t(p[4]) >> 4, lengthSize = std::uint8_t(p[4]) & 15;
    const int baseSize = std::uint8_t(p[5]) >> 4, indexSize = version > 0 ? std::uint8_t(p[5]) & 15 : 0;
    p += 6;
    const int countSize = version < 2 ? 2 : 4;
    if (end - p < countSize)
        return true;
    std::uint64_t items = Number(p, countSize);
    p += countSize;
    auto take = [&](int bytes, std::uint64_t& v) {
        if (end - p < bytes)
            return false;
        v = Number(p, bytes);
        p += bytes;
        return true;
    };
    for (; items > 0; --items) {
        std::uint64_t id, method = 0, reference, base, extents;
        if (!take(countSize, id) || (version > 0 && !take(2, method)) || !take(2, reference) || !take(baseSize, base) ||
            !take(2, extents))
            return true;
        for (; extents > 0; --extents) {
            std::uint64_t index, offset, length;
            if (!take(indexSize, index) || !take(offsetSize, offset) || !take(lengthSize, length))
                return true;
            if ((method & 15) == 0 && reference == 0 && base + offset + length > fileSize)
                return false;
        }
    }
    return true;
}

}  // namespace

std::vector<IsoBox> BoxesIn(const char* data, qsizetype size) {
    std::vector<IsoBox> boxes;
    for (qsizetype at = 0; at < size;) {
        std::uint64_t length;
        qsizetype header;
        if (!BoxAt(data + at, size - at, length, header) || length > std::uint64_t(size - at))
            break;
        boxes.push_back({QByteArray(data + at + 4, 4), data + at + header, qsizetype(length) - header});
        at += qsizetype(length);
    }
    return boxes;
}

const IsoBox* FindBox(const std::vector<IsoBox>& boxes, const char* type) {
    for (const IsoBox& b : boxes)
        if (b.type == type)
            return &b;
    return nullptr;
}

bool IsoBoxesComplete(const QByteArray& bytes, bool needsMeta) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        std::uint64_t length;
        qsizetype header;
        if (size - at < 8)
            return false;  // a box's header cut short
        if (!BoxAt(data + at, size - at, length, header))
            break;  // what cannot be a box is the decoder's to judge
        if (length > std::uint64_t(size - at))
            return false;
        at += qsizetype(length);
    }
    const std::vector<IsoBox> top = BoxesIn(data, size);
    const IsoBox* meta = FindBox(top, "meta");
    if (!meta || meta->size < 4)
        return !needsMeta || meta;
    const std::vector<IsoBox> inMeta = BoxesIn(meta->data + 4, meta->size - 4);  // after version and flags
    const IsoBox* iloc = FindBox(inMeta, "iloc");
    return !iloc || ExtentsWithin(*iloc, std::uint64_t(size));
}

std::vector<IsoBox> ItemProperties(const QByteArray& bytes, std::uint32_t item) {
    std::vector<IsoBox> found;
    const std::vector<IsoBox> top = BoxesIn(bytes.constData(), bytes.size());
    const IsoBox* meta = FindBox(top, "meta");
    if (!meta || meta->size < 4)
        return found;
    const std::vector<IsoBox> inMeta = BoxesIn(meta->data + 4, meta->size - 4);
    const IsoBox* iprp = FindBox(inMeta, "iprp");
    if (!iprp)
        return found;
    const std::vector<IsoBox> inIprp = BoxesIn(iprp->data, iprp->size);
    const IsoBox* ipco = FindBox(inIprp, "ipco");
    if (!ipco)
        return found;
    const std::vector<IsoBox> properties = BoxesIn(ipco->data, ipco->size);
    for (const IsoBox& ipma : inIprp) {
        if (ipma.type != "ipma" || ipma.size < 8)
            continue;
        const int version = std::uint8_t(ipma.data[0]);
        const bool wide = BigEndian(ipma.data + 1, 3) & 1;
        const char* p = ipma.data + 8;
        const char* end = ipma.data + ipma.size;
        for (std::uint32_t entries = BigEndian(ipma.data + 4, 4); entries > 0 && p + (version < 1 ? 3 : 5) <= end;
             --entries) {
            const std::uint32_t id = BigEndian(p, version < 1 ? 2 : 4);
            p += version < 1 ? 2 : 4;
            const int count = std::uint8_t(*p++);
            for (int i = 0; i < count && p + (wide ? 2 : 1) <= end; ++i) {
                const std::uint32_t index = BigEndian(p, wide ? 2 : 1) & (wide ? 0x7FFF : 0x7F);
                p += wide ? 2 : 1;
                if (id == item && index > 0 && index <= properties.size())
                    found.push_back(properties[index - 1]);
            }
        }
    }
    return found;
}
