#pragma once
#include <cstddef>
#include <memory>

#include <QByteArray>
#include <QString>

#include "HugePageBuffer.h"

// Linux paths are bytes. A path whose bytes are not UTF-8 keeps each stray
// byte as the lone surrogate U+DC80..U+DCFF in its QString, so that it still
// names its file; valid UTF-8 reads as usual.
QString PathFromBytes(const QByteArray& bytes);
QByteArray PathBytes(const QString& path);

enum class FileKind { Missing, Regular, Folder, Other };

// What is at the path, links followed; Other: a device, a pipe, a socket.
FileKind KindOf(const QString& path);
inline bool IsRegularFile(const QString& path) { return KindOf(path) == FileKind::Regular; }

// Reads a whole regular file. Anything else (a device, a pipe) is refused
// before it is opened for reading, so nothing blocks or runs without end.
// False with the reason, a phrase in lower case ("the file does not exist"),
// when it cannot.
bool ReadRegularFile(const QString& path, QByteArray& bytes, QString& reason);
// The same into memory of huge pages, for files of megabytes.
bool ReadRegularFile(const QString& path, std::unique_ptr<HugePageBuffer>& buffer, std::size_t& size,
                     QString& reason);

// Writes bytes into a new file beside path, syncs it and renames it over
// path, so that path holds either its old content or all of the new; a
// failed write, sync, close or rename leaves path as it was and no file
// behind. An existing file keeps its permissions. Throws KelvaroError:
// "Cannot write file "PATH". REASON".
void ReplaceFile(const QString& path, const QByteArray& bytes);

// The steps of ReplaceFile, for tests that make one of them fail.
enum class FileStep { Create, Write, Sync, Close, Rename };
// Makes the next ReplaceFile fail at step with the given errno; 0 clears it.
void FailNextReplaceAt(FileStep step, int error);
