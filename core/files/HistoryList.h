#pragma once
#include <functional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// How history.log is encoded: the system's narrow encoding without a mark
// (UTF-8 here), or UTF-8 / UTF-16 LE / UTF-16 BE with their byte-order marks.
enum class HistoryEncoding { SystemDefault, Utf8WithMark, Utf16LE, Utf16BE };

// The history's entries as its file holds them: one block of bytes, each
// entry a piece of it in the list's encoding (no line break), decoded only
// when asked for. A list of millions costs little more than its file, and
// an entry read is written back with its own bytes, UTF-8 or not.
class HistoryList {
public:
    explicit HistoryList(HistoryEncoding encoding = HistoryEncoding::SystemDefault) : encoding_(encoding) {}
    static HistoryList Of(const QStringList& entries, HistoryEncoding encoding = HistoryEncoding::SystemDefault);
    // The entries of a file's bytes, the mark already read: each piece is
    // [start, start + size) of bytes, which the list keeps.
    struct Piece {
        qsizetype at = 0, size = 0;
    };
    HistoryList(HistoryEncoding encoding, QByteArray bytes, std::vector<Piece> pieces);

    HistoryEncoding Encoding() const { return encoding_; }
    qsizetype Size() const { return qsizetype(pieces_.size()); }
    bool IsEmpty() const { return pieces_.empty(); }
    // An entry as text: a path whose bytes are not UTF-8 as PathFromBytes has it.
    QString At(qsizetype i) const;
    QByteArrayView BytesAt(qsizetype i) const { return QByteArrayView(bytes_).sliced(pieces_[i].at, pieces_[i].size); }
    QStringList Entries() const;

    // The path as an entry of this list's encoding.
    QByteArray Encoded(const QString& path) const;
    // Whether entry i is the path (encoded: Encoded(path)): by its bytes,
    // where the encoding keeps a path's own, by its text in UTF-16.
    bool Is(qsizetype i, const QString& path, QByteArrayView encoded) const;
    void Append(const QString& path) { AppendBytes(Encoded(path)); }
    void AppendBytes(QByteArrayView encoded);
    void RemoveAt(qsizetype i);
    // Removes the entries for which drop(i) holds, in one pass.
    void RemoveWhere(const std::function<bool(qsizetype)>& drop);
    void Clear();

    // The mark of the encoding, then every entry followed by CR LF; without
    // a mark of its own, UTF-8's where the first entry begins as a mark does.
    QByteArray Encode() const;
    // The same entries, by their bytes where the encodings agree, by their text otherwise.
    bool SameEntries(const HistoryList& other) const;

private:
    HistoryEncoding encoding_;
    QByteArray bytes_;
    std::vector<Piece> pieces_;
};

// The mark of an encoding (empty for the system's) and its line break.
QByteArray MarkOf(HistoryEncoding encoding);
QByteArray LineBreakOf(HistoryEncoding encoding);
// The encoding whose mark the bytes begin with; the system's without one.
HistoryEncoding EncodingByMark(QByteArrayView bytes);
inline bool IsUtf16(HistoryEncoding e) { return e == HistoryEncoding::Utf16LE || e == HistoryEncoding::Utf16BE; }
// Whether entries of the two encodings are the same text where their bytes are.
inline bool SameBytes(HistoryEncoding a, HistoryEncoding b) { return IsUtf16(a) ? a == b : !IsUtf16(b); }
