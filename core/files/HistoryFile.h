#pragma once
#include <functional>

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "HistoryList.h"

// Entries of a file's bytes: a rewrite in place that was killed half-way
// reads as its old content or its new (CompletedRewrite); the mark (if any)
// names the encoding and is skipped; lines end at CR LF, lone CR or lone
// LF; a break at the very end adds no empty entry; a line that holds NUL
// cannot be a path and is no entry. A line that is not UTF-8 keeps its
// bytes as a path (PathFromBytes); nothing throws.
HistoryList DecodeHistory(const QByteArray& bytes);

// The mark of the encoding, then every entry followed by CR LF.
inline QByteArray EncodeHistory(const HistoryList& history) { return history.Encode(); }
inline QByteArray EncodeHistory(const QStringList& entries, HistoryEncoding encoding) {
    return HistoryList::Of(entries, encoding).Encode();
}

// Whether a path can be an entry: one path a line cannot hold a line break.
bool FitsHistory(const QString& path);

// Reads a whole history file; throws KelvaroError naming it when it cannot.
HistoryList ReadHistoryFile(const QString& path);

// How a save reaches the file: a new file beside it renamed over it once
// complete (the folder must be writable), or the file itself rewritten and
// synced (a writable file in a folder that is not).
enum class HistoryWrite { Replace, InPlace };

// Replaces the file only once the new content is completely written, so a
// failed save leaves the old file whole; in place, through the writer's
// record after the old content (RewriteFileInPlace), put back as it was
// when that fails. Killed at any point, the file reads as the old entries
// or the new. Throws KelvaroError "Cannot create file ..." naming the file
// and the reason.
void WriteHistoryFile(const QString& path, const HistoryList& history, HistoryWrite how = HistoryWrite::Replace);
void WriteHistoryFile(const QString& path, const QStringList& entries, HistoryEncoding encoding,
                      HistoryWrite how = HistoryWrite::Replace);

// Where the history lives for this run.
struct HistoryPlace {
    QString path;      // the file every save writes
    QString readFrom;  // the file read at start: path, or the program's own
                       // history.log that the first save carries over
    HistoryWrite how = HistoryWrite::Replace;
};

// history.log in the program's folder where that folder can be written, or
// the file itself can (then rewritten in place); otherwise history.log in
// dataDir, the user's own data folder, read from there at start (or, until
// it exists, from the program's folder).
HistoryPlace ChooseHistoryPlace(const QString& appDir, const QString& dataDir,
                                const std::function<bool(const QString&)>& canWrite);

// Whether this process may write to the file or folder at path (a file
// protected by its mode counts as not writable, for the superuser too).
bool PathIsWritable(const QString& path);

// One change of the list, as a save applies it to what is on disk.
struct HistoryChange {
    enum Kind { Add, RemoveAbsent, Clear } kind = Add;
    QString path;  // for Add
};

// Add: every copy of the path goes, the path is appended. RemoveAbsent:
// entries without a file go. Clear: all go.
void ApplyHistoryChange(HistoryList& history, const HistoryChange& change,
                        const std::function<bool(const QString&)>& fileExists);

// What a file was when it was last read or written: a file changed since
// (another copy saved) differs in one of these.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = -1, modified = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);

// One save as two running copies of the program can make it: under the
// history's lock, reads the file as it is now (or, until the place has one,
// the file it was read from at start; else an empty list in shown's
// encoding), adds the entries of shown (the list the window shows, its
// change made) that it lacks, applies the change and writes it. Where the
// file is still as known says (it was last read or written as shown was,
// before the change), shown is written as it is, unread. Returns the list
// as written, and known as the file now is. Throws KelvaroError "Cannot
// create file ..." naming the file; the file is then as it was.
HistoryList SaveHistoryChange(const HistoryPlace& place, const HistoryChange& change, const HistoryList& shown,
                              const std::function<bool(const QString&)>& fileExists, FileStamp* known = nullptr);
