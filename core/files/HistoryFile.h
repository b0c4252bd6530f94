#pragma once
#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

// How history.log is encoded: the system's narrow encoding without a mark
// (UTF-8 here), or UTF-8 / UTF-16 LE / UTF-16 BE with their byte-order marks.
enum class HistoryEncoding { SystemDefault, Utf8WithMark, Utf16LE, Utf16BE };

struct HistoryText {
    QStringList entries;
    // The bytes each entry was read from, written back as they were; empty
    // for entries added since, which are encoded.
    QList<QByteArray> raw;
    HistoryEncoding encoding = HistoryEncoding::SystemDefault;
};

// Entries of a file's bytes: the mark (if any) names the encoding and is
// skipped; lines end at CR LF, lone CR or lone LF; a break at the very end
// adds no empty entry. A line that is not UTF-8 keeps its bytes as a path
// (PathFromBytes); nothing throws.
HistoryText DecodeHistory(const QByteArray& bytes);

// The mark of the encoding, then every entry followed by CR LF.
QByteArray EncodeHistory(const HistoryText& history);
QByteArray EncodeHistory(const QStringList& entries, HistoryEncoding encoding);

// Reads a whole history file; throws KelvaroError naming it when it cannot.
HistoryText ReadHistoryFile(const QString& path);

// How a save reaches the file: a new file beside it renamed over it once
// complete (the folder must be writable), or the file itself rewritten and
// synced (a writable file in a folder that is not).
enum class HistoryWrite { Replace, InPlace };

// Replaces the file only once the new content is completely written, so a
// failed save leaves the old file whole; in place, the file is overwritten
// from its start after its new room is reserved, and put back as it was
// when that fails. Throws KelvaroError "Cannot create file ..." naming the
// file and the reason.
void WriteHistoryFile(const QString& path, const HistoryText& history, HistoryWrite how = HistoryWrite::Replace);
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
void ApplyHistoryChange(HistoryText& history, const HistoryChange& change,
                        const std::function<bool(const QString&)>& fileExists);

// One save as two running copies of the program can make it: under the
// history's lock, reads the file as it is now (or, until the place has one,
// the file it was read from at start; else an empty list in shown's
// encoding), adds the entries of shown (the list the window shows, its
// change made) that it lacks, applies the change and writes it. Returns the
// list as written. Throws KelvaroError "Cannot create file ..." naming the
// file; the file is then as it was.
HistoryText SaveHistoryChange(const HistoryPlace& place, const HistoryChange& change, const HistoryText& shown,
                              const std::function<bool(const QString&)>& fileExists);
