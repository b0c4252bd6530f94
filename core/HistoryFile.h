#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// How history.log is encoded: the system's narrow encoding without a mark
// (UTF-8 here), or UTF-8 / UTF-16 LE / UTF-16 BE with their byte-order marks.
enum class HistoryEncoding { SystemDefault, Utf8WithMark, Utf16LE, Utf16BE };

struct HistoryText {
    QStringList entries;
    HistoryEncoding encoding = HistoryEncoding::SystemDefault;
};

// Entries of a file's bytes: the mark (if any) names the encoding and is
// skipped; lines end at CR LF, lone CR or lone LF; a break at the very end
// adds no empty entry. Undecodable bytes become U+FFFD; nothing throws.
HistoryText DecodeHistory(const QByteArray& bytes);

// The mark of the encoding, then every entry followed by CR LF.
QByteArray EncodeHistory(const QStringList& entries, HistoryEncoding encoding);

// Reads a whole history file; throws KelvaroError naming it when it cannot.
HistoryText ReadHistoryFile(const QString& path);

// Replaces the file only once the new content is completely written, so a
// failed save leaves the old file whole. Throws KelvaroError naming it.
void WriteHistoryFile(const QString& path, const QStringList& entries, HistoryEncoding encoding);
