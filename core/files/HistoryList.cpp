/*
 * Keeps a path history as one block of bytes plus a list of pieces that point into it, and turns
 * it back into a file's bytes. Appending adds to the end of both, while removing drops only the
 * piece, so until Clear the block can hold bytes that no entry uses. Encode and SameEntries go
 * through the pieces and so pass over such leftovers. Text is converted only on the way in, by
 * Encoded, and on the way out, by At.
 */
#include "HistoryList.h"

#include <cstring>

#include <QStringDecoder>
#include <QStringEncoder>

#include "Files.h"

namespace {

QStringConverter::Encoding ConverterOf(HistoryEncoding e) {
    switch (e) {
    case HistoryEncoding::Utf16LE: return QStringConverter::Utf16LE;
    case HistoryEncoding::Utf16BE: return QStringConverter::Utf16BE;
    default: return QStringConverter::Utf8;  // Linux's narrow encoding
    }
}

}  // namespace

QByteArray MarkOf(HistoryEncoding e) {
    switch (e) {
    case HistoryEncoding::Utf8WithMark: return QByteArray("\xEF\xBB\xBF", 3);
    case HistoryEncoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case HistoryEncoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
    default: return QByteArray();
    }
}

QByteArray LineBreakOf(HistoryEncoding e) {
    switch (e) {
    // The length is given because the text holds zero bytes: read as a plain C string it would end
    // after the CR.
    case HistoryEncoding::Utf16LE: return QByteArray("\r\0\n\0", 4);
    case HistoryEncoding::Utf16BE: return QByteArray("\0\r\0\n", 4);
    default: return QByteArray("\r\n");
    }
}

HistoryEncoding EncodingByMark(QByteArrayView bytes) {
    // SystemDefault is not tried, since its mark is empty and any input starts with that. The
    // three marks differ in their first byte, so their order does not matter.
    for (const HistoryEncoding e : {HistoryEncoding::Utf8WithMark, HistoryEncoding::Utf16LE, HistoryEncoding::Utf16BE})
        if (bytes.startsWith(MarkOf(e)))
            return e;
    return HistoryEncoding::SystemDefault;
}

HistoryList::HistoryList(HistoryEncoding encoding, QByteArray bytes, std::vector<Piece> pieces)
    : encoding_(encoding), bytes_(std::move(bytes)), pieces_(std::move(pieces)) {}

HistoryList HistoryList::Of(const QStringList& entries, HistoryEncoding encoding) {
    HistoryList list(encoding);
    for (const QString& e : entries)
        list.Append(e);
    return list;
}

QString HistoryList::At(qsizetype i) const {
    const QByteArrayView bytes = BytesAt(i);
    if (!IsUtf16(encoding_))
        return PathFromBytes(bytes.toByteArray());
    // A second mark is text, and stays.
    QStringDecoder decoder(ConverterOf(encoding_),
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QStringList HistoryList::Entries() const {
    QStringList entries;
    entries.reserve(Size());
    for (qsizetype i = 0; i < Size(); ++i)
        entries.append(At(i));
    return entries;
}

QByteArray HistoryList::Encoded(const QString& path) const {
    if (!IsUtf16(encoding_))
        return PathBytes(path);
    QStringEncoder encoder(ConverterOf(encoding_), QStringConverter::Flag::Stateless);
    return encoder.encode(path);
}

bool HistoryList::Is(qsizetype i, const QString& path, QByteArrayView encoded) const {
    return IsUtf16(encoding_) ? At(i) == path : BytesAt(i) == encoded;
}

void HistoryList::AppendBytes(QByteArrayView encoded) {
    // The piece goes first, while bytes_.size() is still the offset at which the new bytes will
    // start.
    pieces_.push_back({bytes_.size(), encoded.size()});
    bytes_.append(encoded);
}

void HistoryList::RemoveAt(qsizetype i) { pieces_.erase(pieces_.begin() + i); }

void HistoryList::RemoveWhere(const std::function<bool(qsizetype)>& drop) {
    // kept never passes i, so drop(i) still finds entry i in its place, though entries below i may
    // have moved. Dropping 1 of 0..3 moves piece 2 to slot 1 and piece 3 to slot 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (!drop(qsizetype(i)))
            pieces_[kept++] = pieces_[i];
    pieces_.resize(kept);
}

void HistoryList::Clear() {
    pieces_.clear();
    bytes_.clear();
}

QByteArray HistoryList::Encode() const {
    const QByteArray lineBreak = LineBreakOf(encoding_);
    QByteArray out = MarkOf(encoding_);
    // A first entry that begins as a mark does would be read as one: UTF-8's
    // own mark goes first then, and the entries read back as they are.
    if (out.isEmpty() && !pieces_.empty() && EncodingByMark(BytesAt(0)) != HistoryEncoding::SystemDefault)
        out = MarkOf(HistoryEncoding::Utf8WithMark);
    // Added up first so that the appends need not regrow the array: without a mark, /a and /bc
    // take 2 + 2 + 3 + 2 = 9 bytes.
    qsizetype size = out.size();
    for (const Piece& p : pieces_)
        size += p.size + lineBreak.size();
    out.reserve(size);
    for (const Piece& p : pieces_) {
        out.append(bytes_.constData() + p.at, p.size);
        out.append(lineBreak);
    }
    return out;
}

bool HistoryList::SameEntries(const HistoryList& other) const {
    if (Size() != other.Size())
        return false;
    // UTF-8 with and without a mark is compared by bytes, UTF-16 LE against BE by text.
    const bool bytes = SameBytes(encoding_, other.encoding_);
    for (qsizetype i = 0; i < Size(); ++i)
        if (bytes ? BytesAt(i) != other.BytesAt(i) : At(i) != other.At(i))
            return false;
    return true;
}
