#pragma once
#include <cstddef>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "HugePageBuffer.h"

// Linux paths are bytes. A path whose bytes are not UTF-8 keeps each stray
// byte as the lone surrogate U+DC80..U+DCFF in its QString, so that it still
// names its file; valid UTF-8 reads as usual.
QString PathFromBytes(const QByteArray& bytes);
QByteArray PathBytes(const QString& path);

// The path made absolute from the working folder, as bytes; an absolute
// one as it stands.
QString AbsolutePath(const QString& path);

// Whether both paths name one file (the same device and inode, links
// followed); false where either names nothing.
bool SameFile(const QString& a, const QString& b);

enum class FileKind { Missing, Regular, Folder, Other };

// What is at the path, links followed; Other: a device, a pipe, a socket.
FileKind KindOf(const QString& path);
inline bool IsRegularFile(const QString& path) { return KindOf(path) == FileKind::Regular; }

// A look at a file's first bytes (64 KiB, or all it holds) before the rest
// is read: a reason to refuse it, or none.
using HeadCheck = std::function<QString(const char* head, std::size_t size)>;

// No limit on what a file may hold.
inline constexpr std::size_t AnySize = ~std::size_t(0) >> 1;

// Reads a whole regular file. Anything else (a device, a pipe) is refused
// before it is opened for reading, so nothing blocks or runs without end; a
// file of more than limit bytes (by its size, or by what it goes on giving:
// files of /proc tell size 0 and may never end) is refused too. False with
// the reason, a phrase in lower case ("the file does not exist"), when it
// cannot.
bool ReadRegularFile(const QString& path, QByteArray& bytes, QString& reason, std::size_t limit = AnySize);
// The same into memory of huge pages, for files of megabytes; a file whose
// first bytes check refuses is not read further.
bool ReadRegularFile(const QString& path, std::unique_ptr<HugePageBuffer>& buffer, std::size_t& size,
                     QString& reason, std::size_t limit = AnySize, const HeadCheck& check = HeadCheck());
