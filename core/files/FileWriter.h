#pragma once
#include <functional>

#include <QByteArray>
#include <QString>

// The one writer of the program: history.log and every export go through it.
// It writes only a regular file or a new name (a link is followed to the
// file it names, which keeps being a link's target), never a file the user
// may not write, and leaves the old file whole on any failure. Asking before
// an existing file is replaced is the caller's part (a dialog).
//
// Errors are KelvaroError: "FAILURE "PATH". REASON", where FAILURE is
// "Cannot write file" unless the caller names its own.

// Writes bytes into a new file beside path, syncs it and renames it over
// path, so that path holds either its old content or all of the new; a
// failed write, sync, close or rename leaves path as it was and no file
// behind. An existing file keeps its permissions and, where allowed, its
// owner. The temporaries that killed saves of path left beside it go first:
// only names this writer makes, of processes that have ended. A link is
// followed to the file or new name it ends at; links in a circle are refused.
void ReplaceFile(const QString& path, const QByteArray& bytes,
                 const QString& failure = QStringLiteral("Cannot write file"));

// Overwrites a writable file of lines in place, for a file in a folder that
// cannot be written. First the new content goes after the old as a record
// (afterOld(old) first: what ends the old text's last line, where it has no
// line break), which a reader of lines never takes for a line (its lines
// hold NUL bytes and no line break); then a mark that makes it whole; then
// the content is written over the start and the file cut to it. Killed at
// any point, the file reads (CompletedRewrite) as the old content or the
// new. On any failure the old bytes and length are put back.
void RewriteFileInPlace(const QString& path, const QByteArray& bytes,
                        const QString& failure = QStringLiteral("Cannot write file"),
                        const std::function<QByteArray(const QByteArray& old)>& afterOld = {});

// What a file that may have been rewritten in place holds: the new content
// of a rewrite that was marked whole but not finished, or the bytes as they
// are (an unmarked record is lines with NUL bytes, for the reader to skip).
QByteArray CompletedRewrite(const QByteArray& file);

// Whether this process may write to what is at path: a folder as the system
// says; a file only when the system allows it and its mode leaves someone a
// write permission, so that a file protected by its mode stays protected
// from the superuser too.
bool MayWrite(const QString& path);

// Removes the temporary files that earlier saves of path left beside it when
// they were killed half-way, whichever process made them. Only for a caller
// that holds the file's lock: no save of it can be under way.
void RemoveLeftoverTemporaries(const QString& path);

// The steps of the two writers, for tests that make one of them fail or
// stop there. In place: Reserve (the record after the old content), Mark,
// Write (over the start, in two halves, Halfway between), Truncate, Sync.
enum class FileStep { Create, Reserve, Write, Sync, Close, Rename, Mark, Halfway, Truncate };
// Makes the next write fail at step with the given errno; 0 clears it.
void FailNextReplaceAt(FileStep step, int error);
// Calls reached when a writer comes to step, before it takes it (a test's
// child process waits there to be killed); none: nothing.
void WhenWriterReaches(FileStep step, std::function<void()> reached);
