/*
 * Splits ISO media files such as HEIF into their boxes and looks up what they say of an item: its
 * type, its properties and its bytes. BoxAt reads one header and BoxesIn lines the boxes up; the
 * item lookups start from MetaBoxes, pick a box by its type and go down from there. Nothing is
 * kept between calls, so each lookup walks the bytes again. An IsoBox points into the caller's
 * bytes, which must outlive it. The walks end quietly at what does not fit and keep what came
 * before; IsoBoxesComplete is the one to ask whether a file is cut short.
 */
#include "IsoBoxes.h"

#include <algorithm>

namespace {

std::uint64_t Number(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | std::uint8_t(p[i]);
    return v;
}

// A box's length and header at data: false where it cannot be read.
bool BoxAt(const char* data, qsizetype left, std::uint64_t& length, qsizetype& header) {
    // A length may still exceed left: callers compare the two themselves, as IsoBoxesComplete must
    // tell a box cut short from bytes that are no box.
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
    // A length below its own header is refused, which also makes each walk advance by at least 8
    // bytes a box.
    return length >= std::uint64_t(header);
}

}  // namespace

std::uint32_t BigEndian(const char* p, int bytes) { return std::uint32_t(Number(p, bytes)); }

// Reads the item locations of box versions 0 to 2. Where the box ends too soon, the items read
// whole are returned and the unfinished one is dropped.
std::vector<IlocItem> IlocItems(const IsoBox& iloc) {
    std::vector<IlocItem> found;
    const char* p = iloc.data;
    const char* end = p + iloc.size;
    if (iloc.size < 8)
        return found;
    const int version = std::uint8_t(p[0]);
    if (version > 2)
        return found;
    // Each half byte is the width in bytes of a field below: 0x44 means offsets and lengths of 4
    // bytes each. A width of 0 is allowed, and take then gives 0 without advancing.
    const int offsetSize = std::uint8_t(p[4]) >> 4, lengthSize = std::uint8_t(p[4]) & 15;
    const int baseSize = std::uint8_t(p[5]) >> 4, indexSize = version > 0 ? std::uint8_t(p[5]) & 15 : 0;
    p += 6;
    // The item's number has the same width as the count of items, so this serves for both.
    const int countSize = version < 2 ? 2 : 4;
    if (end - p < countSize)
        return found;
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
            return found;
        IlocItem item{std::uint32_t(id), int(method & 15), reference, {}};
        for (; extents > 0; --extents) {
            std::uint64_t index, offset, length;
            if (!take(indexSize, index) || !take(offsetSize, offset) || !take(lengthSize, length))
                return found;
            // The extent's index is read only to get past it; base and offset are joined here, so
            // users of an extent need not know of the base.
            item.extents.push_back({base + offset, length});
        }
        found.push_back(std::move(item));
    }
    return found;
}

namespace {

// The end of every extent of every item of an iloc box, past the file's
// size: false. Extents in the file itself (construction method 0) only.
bool ExtentsWithin(const IsoBox& iloc, std::uint64_t fileSize) {
    for (const IlocItem& item : IlocItems(iloc))
        for (const IlocExtent& e : item.extents)
            if (item.method == 0 && item.reference == 0 && e.offset + e.length > fileSize)
                return false;
    return true;
}

}  // namespace

// Lists the boxes lying side by side in a range, without going into them. The first that is
// unreadable or runs past the range ends the list, and a size of zero or less gives an empty one.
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

// The pointer is into the vector given, so the vector must be kept in a variable for as long as
// the result is used.
const IsoBox* FindBox(const std::vector<IsoBox>& boxes, const char* type) {
    for (const IsoBox& b : boxes)
        if (b.type == type)
            return &b;
    return nullptr;
}

// The boxes returned outlive the local list, as they point into bytes. found tells a file without
// meta from one whose meta holds no readable box; both give an empty vector.
std::vector<IsoBox> MetaBoxes(const QByteArray& bytes, bool* found) {
    const std::vector<IsoBox> top = BoxesIn(bytes.constData(), bytes.size());
    const IsoBox* meta = FindBox(top, "meta");
    if (found)
        *found = meta;
    // A full box: its version and flags first.
    return meta && meta->size >= 4 ? BoxesIn(meta->data + 4, meta->size - 4) : std::vector<IsoBox>();
}

// The primary item's number, 16 bits wide in version 0 of pitm and 32 bits in others; 0 stands for
// none found.
std::uint32_t PrimaryItem(const QByteArray& bytes) {
    const std::vector<IsoBox> inMeta = MetaBoxes(bytes);
    const IsoBox* pitm = FindBox(inMeta, "pitm");
    if (!pitm || pitm->size < 6)
        return 0;
    const bool wide = pitm->data[0] != 0;
    return wide && pitm->size < 8 ? 0 : BigEndian(pitm->data + 4, wide ? 4 : 2);
}

bool IsoBoxesComplete(const QByteArray& bytes, bool needsMeta) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        std::uint64_t length;
        qsizetype header;
        // This has to come before BoxAt, which also fails on fewer than 8 bytes: a short tail
        // would otherwise pass as something that is no box.
        if (size - at < 8)
            return false;  // a box's header cut short
        if (!BoxAt(data + at, size - at, length, header))
            break;  // what cannot be a box is the decoder's to judge
        if (length > std::uint64_t(size - at))
            return false;
        at += qsizetype(length);
    }
    bool found = false;
    const std::vector<IsoBox> inMeta = MetaBoxes(bytes, &found);
    // Without meta the answer rests on needsMeta; a meta with nothing readable in it is let
    // through here.
    if (inMeta.empty())
        return !needsMeta || found;
    const IsoBox* iloc = FindBox(inMeta, "iloc");
    return !iloc || ExtentsWithin(*iloc, std::uint64_t(size));
}

// The properties tied to an item, in the order of association, which matters to a caller applying
// rotations and mirrorings in turn. ipco holds the properties of all items, and ipma lists for
// each item which of them it uses.
std::vector<IsoBox> ItemProperties(const QByteArray& bytes, std::uint32_t item) {
    std::vector<IsoBox> found;
    const std::vector<IsoBox> inMeta = MetaBoxes(bytes);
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
        // An entry takes at least its item number and a count byte: 2 + 1 bytes in version 0, 4 +
        // 1 in later ones.
        for (std::uint32_t entries = BigEndian(ipma.data + 4, 4); entries > 0 && p + (version < 1 ? 3 : 5) <= end;
             --entries) {
            const std::uint32_t id = BigEndian(p, version < 1 ? 2 : 4);
            p += version < 1 ? 2 : 4;
            const int count = std::uint8_t(*p++);
            for (int i = 0; i < count && p + (wide ? 2 : 1) <= end; ++i) {
                // The top bit is a flag, not part of the index, and indices count from 1: 0x83
                // means index 3, which is properties[2]. Index 0 means no property.
                const std::uint32_t index = BigEndian(p, wide ? 2 : 1) & (wide ? 0x7FFF : 0x7F);
                p += wide ? 2 : 1;
                // Other items' associations are read too, since p must pass them to reach the next
                // entry.
                if (id == item && index > 0 && index <= properties.size())
                    found.push_back(properties[index - 1]);
            }
        }
    }
    return found;
}

QByteArray ItemType(const QByteArray& bytes, std::uint32_t item) {
    const std::vector<IsoBox> inMeta = MetaBoxes(bytes);
    const IsoBox* iinf = FindBox(inMeta, "iinf");
    if (!iinf || iinf->size < 6)
        return QByteArray();
    const qsizetype count = std::uint8_t(iinf->data[0]) == 0 ? 2 : 4;  // after version and flags
    for (const IsoBox& infe : BoxesIn(iinf->data + 4 + count, iinf->size - 4 - count)) {
        // Versions 2 and 3: version and flags, the item's number, a protection index, its type.
        if (infe.type != "infe" || infe.size < 4)
            continue;
        const int version = std::uint8_t(infe.data[0]);
        const qsizetype idSize = version == 3 ? 4 : 2;
        // In version 2 the type is at 4 + 2 + 2 = 8 and the entry needs 12 bytes; in version 3
        // both grow by 2.
        if (version < 2 || infe.size < 4 + idSize + 2 + 4)
            continue;
        if (BigEndian(infe.data + 4, int(idSize)) == item)
            return QByteArray(infe.data + 4 + idSize + 2, 4);
    }
    return QByteArray();
}

// Joins the extents of an item, up to limit bytes, from the file itself (method 0) or from the
// idat box (method 1), whose offsets count from the start of its contents. Empty where the item is
// not found or is stored in another way.
QByteArray ItemData(const QByteArray& bytes, std::uint32_t item, qsizetype limit) {
    const std::vector<IsoBox> inMeta = MetaBoxes(bytes);
    const IsoBox* iloc = FindBox(inMeta, "iloc");
    const IsoBox* idat = FindBox(inMeta, "idat");
    if (!iloc)
        return QByteArray();
    for (const IlocItem& found : IlocItems(*iloc)) {
        if (found.id != item || found.reference != 0 || (found.method != 0 && found.method != 1))
            continue;
        const char* from = found.method == 0 ? bytes.constData() : idat ? idat->data : nullptr;
        const std::uint64_t size = found.method == 0 ? std::uint64_t(bytes.size()) : idat ? std::uint64_t(idat->size) : 0;
        QByteArray data;
        for (const IlocExtent& e : found.extents) {
            // An extent starting past the end stops the joining, and the bytes gathered so far are
            // still returned.
            if (!from || e.offset > size || data.size() >= limit)
                break;
            // An extent of length 0 runs to the end.
            const std::uint64_t length = std::min(e.length == 0 ? size - e.offset : e.length, size - e.offset);
            // Of 100 bytes, an extent at 90 with length 20 gives 10, or fewer where limit is
            // nearer.
            data.append(from + e.offset, qsizetype(std::min<std::uint64_t>(length, std::uint64_t(limit - data.size()))));
        }
        return data;
    }
    return QByteArray();
}
