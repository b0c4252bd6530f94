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
