#include "Files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QByteArrayView>
#include <QStringDecoder>


namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The code point of a well-formed UTF-8 sequence at p, and its length; 0 when
// the bytes there are not one (overlong forms and surrogates included).
int DecodeOne(const unsigned char* p, qsizetype left, char32_t& cp) {
    const unsigned char c = p[0];
    int length;
    char32_t least;
    if ((c & 0xE0) == 0xC0) {
        length = 2, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, cp = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

QString PathFromBytes(const QByteArray& bytes) {
    if (QByteArrayView(bytes).isValidUtf8()) {
        // A leading U+FEFF is part of the name, not a mark to drop.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            out.append(QChar(p[i++]));
            continue;
        }
        char32_t cp = 0;
        const int length = DecodeOne(p + i, n - i, cp);
        if (length == 0) {
            out.append(QChar(char16_t(EscapeBase + p[i++])));
            continue;
        }
        if (QChar::requiresSurrogates(cp)) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += length;
    }
    return out;
}

QByteArray PathBytes(const QString& path) {
    const auto units = QStringView(path);
    qsizetype start = 0;
    QByteArray out;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const char16_t c = units[i].unicode();
        // A low surrogate after a high one is half of a real character.
        if (!IsEscape(c) || (i > 0 && QChar::isHighSurrogate(units[i - 1].unicode())))
            continue;
        out += units.mid(start, i - start).toUtf8();
        out += char(c - EscapeBase);
        start = i + 1;
    }
    if (start == 0)
        return path.toUtf8();
    out += units.mid(start).toUtf8();
    return out;
}

QString AbsolutePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    // The working folder's own bytes: Qt's would lose those that are not UTF-8.
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return path;
    QString absolute = PathFromBytes(QByteArray(folder));
    if (!absolute.endsWith(QLatin1Char('/')))
        absolute += QLatin1Char('/');
    return absolute + path;
}

bool SameFile(const QString& a, const QString& b) {
    struct stat x {}, y {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(PathBytes(a).constData(), &x) == 0 &&
           ::stat(PathBytes(b).constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

FileKind KindOf(const QString& path) {
    struct stat s {};
    if (path.isEmpty() || ::stat(PathBytes(path).constData(), &s) != 0)
        return FileKind::Missing;
    if (S_ISREG(s.st_mode))
        return FileKind::Regular;
    return S_ISDIR(s.st_mode) ? FileKind::Folder : FileKind::Other;
}

namespace {

QString SystemReason(int error) {
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Opens a regular file for reading, refusing anything else before it is
// opened; -1 with the reason when it cannot.
int OpenRegular(const QString& path, std::size_t& size, QString& reason) {
    const QString notRegular = QStringLiteral("it is not a regular file but a device, a pipe or a socket");
    switch (KindOf(path)) {
    case FileKind::Missing: {
        struct stat s {};
        const int error = ::stat(PathBytes(path).constData(), &s) != 0 ? errno : ENOENT;
        reason = error == ENOENT ? QStringLiteral("the file does not exist") : SystemReason(error);
        return -1;
    }
    case FileKind::Folder:
        reason = QStringLiteral("it is a folder, not a file");
        return -1;
    case FileKind::Other:
        reason = notRegular;
        return -1;
    case FileKind::Regular:
        break;
    }
    // Non-blocking, so that a pipe put there meanwhile cannot hold us in open().
    const int fd = ::open(PathBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = SystemReason(errno);
        return -1;
    }
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(fd);
        reason = notRegular;
        return -1;
    }
    size = std::size_t(s.st_size);
    return fd;
}

// How much of a file its first look takes.
constexpr std::size_t HeadBytes = 65536;

// Reads what the file holds, at most limit bytes, into memory that
// grow(size) gives, called again with a larger size (the bytes so far kept)
// when the file gives more than its size said; the bytes read, or -1.
qsizetype ReadAll(int fd, std::size_t expected, std::size_t limit, const std::function<char*(std::size_t)>& grow,
                  const HeadCheck& check, QString& reason) {
    auto tooLarge = [&] {
        reason = QStringLiteral("it holds more than %1 MiB").arg(qint64(limit >> 20));
        return -1;
    };
    if (expected > limit)
        return tooLarge();
    // Room past the size said, so that the end is found without growing,
    // and past the limit in a page, as /proc's files want whole entries.
    const std::size_t most = limit + 4096;
    std::size_t capacity = std::min(std::max<std::size_t>(expected + 1, 65536), most), done = 0;
    bool checked = false;
    char* data = grow(capacity);
    while (true) {
        if (done == capacity) {
            if (done > limit)
                return tooLarge();
            // Doubling: a file that says nothing of its size is copied a few times, not once per step.
            data = grow(capacity = std::min(capacity * 2, most));
        }
        const ssize_t n = ::read(fd, data + done, capacity - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = SystemReason(errno);
            return -1;
        }
        if (n > 0)
            done += std::size_t(n);
        // What the first bytes are may refuse the rest unread.
        if (check && !checked && (n == 0 || done >= HeadBytes)) {
            checked = true;
            const QString refusal = check(data, std::min(done, HeadBytes));
            if (!refusal.isEmpty()) {
                reason = refusal;
                return -1;
            }
        }
        if (n == 0)
            return done > limit ? tooLarge() : qsizetype(done);
    }
}

}  // namespace

// Opens, reads and closes; the bytes read, or -1 with the reason.
static qsizetype ReadRegular(const QString& path, std::size_t limit, const std::function<char*(std::size_t)>& grow,
                             const HeadCheck& check, QString& reason) {
    std::size_t size = 0;
    const int fd = OpenRegular(path, size, reason);
    if (fd < 0)
        return -1;
    qsizetype read = -1;
    try {
        read = ReadAll(fd, size, limit, grow, check, reason);
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("there is not enough memory to read its %1 bytes").arg(qint64(size));
    }
    ::close(fd);
    return read;
}

bool ReadRegularFile(const QString& path, QByteArray& bytes, QString& reason, std::size_t limit) {
    const qsizetype read = ReadRegular(
        path, limit,
        [&](std::size_t capacity) {
            bytes.resize(qsizetype(capacity));
            return bytes.data();
        },
        HeadCheck(), reason);
    bytes.resize(std::max<qsizetype>(read, 0));
    return read >= 0;
}

bool ReadRegularFile(const QString& path, std::unique_ptr<HugePageBuffer>& buffer, std::size_t& size,
                     QString& reason, std::size_t limit, const HeadCheck& check) {
    // The size the file says, in huge pages. One that gives more (a file of
    // /proc, a file growing) goes on in address space reserved up to the
    // limit, taken only as it is written and never moved, then into a buffer
    // of its size; where no such room can be had, in buffers twice as large.
    void* reserved = MAP_FAILED;
    const std::size_t reservedBytes = limit + 4096;
    std::size_t held = 0;
    const qsizetype read = ReadRegular(
        path, limit,
        [&](std::size_t capacity) {
            if (reserved == MAP_FAILED && buffer)
                reserved = ::mmap(nullptr, reservedBytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            char* data;
            if (reserved != MAP_FAILED) {
                if (buffer) {
                    ::madvise(reserved, reservedBytes, MADV_HUGEPAGE);
                    std::memcpy(reserved, buffer->data, held);
                    buffer.reset();
                }
                data = static_cast<char*>(reserved);
            } else {
                auto larger = std::make_unique<HugePageBuffer>(capacity);
                if (buffer)
                    std::memcpy(larger->data, buffer->data, held);
                buffer = std::move(larger);
                data = reinterpret_cast<char*>(buffer->data);
            }
            held = capacity;
            return data;
        },
        check, reason);
    qsizetype kept = read;
    if (reserved != MAP_FAILED) {
        try {
            if (read >= 0) {
                buffer = std::make_unique<HugePageBuffer>(std::size_t(read));
                std::memcpy(buffer->data, reserved, std::size_t(read));
            }
        } catch (const std::bad_alloc&) {
            reason = QStringLiteral("there is not enough memory to read its %1 bytes").arg(qint64(read));
            kept = -1;
        }
        ::munmap(reserved, reservedBytes);
    }
    if (kept < 0)
        buffer.reset();
    size = std::size_t(std::max<qsizetype>(kept, 0));
    return kept >= 0;
}
