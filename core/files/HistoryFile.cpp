#include "HistoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include "Error.h"
#include "FileWriter.h"
#include "Files.h"

namespace {

// The code unit at i of UTF-16 text in either byte order.
char16_t UnitAt(const char* d, qsizetype i, bool bigEndian) {
    const auto a = std::uint8_t(d[i]), b = std::uint8_t(d[i + 1]);
    return char16_t(bigEndian ? a << 8 | b : b << 8 | a);
}

}  // namespace

HistoryList DecodeHistory(const QByteArray& file) {
    const QByteArray bytes = CompletedRewrite(file);
    const HistoryEncoding encoding = EncodingByMark(bytes);
    const qsizetype markSize = MarkOf(encoding).size();
    // Lines are cut on the bytes, or on UTF-16's code units, and each keeps
    // its bytes: a path is bytes on Linux.
    const bool wide = IsUtf16(encoding);
    const bool bigEndian = encoding == HistoryEncoding::Utf16BE;
    const qsizetype unit = wide ? 2 : 1;
    const char* d = bytes.constData();
    // A dangling odd byte of UTF-16 is no character.
    const qsizetype n = wide ? markSize + (bytes.size() - markSize) / 2 * 2 : bytes.size();
    auto at = [&](qsizetype i) -> char16_t { return wide ? UnitAt(d, i, bigEndian) : char16_t(std::uint8_t(d[i])); };
    std::vector<HistoryList::Piece> pieces;
    qsizetype start = markSize;
    bool nul = false;
    auto line = [&](qsizetype end) {
        if (!nul)
            pieces.push_back({start, end - start});
        nul = false;
    };
    for (qsizetype i = markSize; i < n; i += unit) {
        const char16_t c = at(i);
        if (c == 0)
            nul = true;
        if (c != u'\r' && c != u'\n')
            continue;
        line(i);
        if (c == u'\r' && i + unit < n && at(i + unit) == u'\n')
            i += unit;
        start = i + unit;
    }
    if (start < n)
        line(n);
    return HistoryList(encoding, bytes, std::move(pieces));
}

bool FitsHistory(const QString& path) {
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')) && !path.contains(QChar(0));
}

HistoryList ReadHistoryFile(const QString& path) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, bytes, reason)) {
        reason[0] = reason[0].toUpper();
        throw KelvaroError(QStringLiteral("Cannot open file \"%1\". %2.").arg(path, reason));
    }
    return DecodeHistory(bytes);
}

FileStamp StampOf(const QString& path) {
    struct stat s {};
    if (::stat(PathBytes(path).constData(), &s) != 0)
        return FileStamp();
    return {std::uint64_t(s.st_dev), std::uint64_t(s.st_ino), std::int64_t(s.st_size),
            std::int64_t(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
}

namespace {

// The words every failed save of the history says.
const QString CannotCreate = QStringLiteral("Cannot create file");

[[noreturn]] void CannotCreateFile(const QString& path, int error) {
    throw KelvaroError(
        QStringLiteral("%1 \"%2\". %3.").arg(CannotCreate, path, QString::fromLocal8Bit(std::strerror(error))));
}

// Another running copy of the program saves the same history: one save at a
// time, each from what the other left. The lock is held on the folder, so no
// file is left beside history.log for it; where history.log is rewritten in
// place (its folder may not be writable), on the file itself.
class HistoryLock {
public:
    explicit HistoryLock(const HistoryPlace& place) {
        const bool inPlace = place.how == HistoryWrite::InPlace;
        lockPath_ = inPlace ? place.path : QFileInfo(place.path).absolutePath();
        fd_ = ::open(PathBytes(lockPath_).constData(),
                     (inPlace ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_RDONLY | O_DIRECTORY) | O_CLOEXEC);
        if (fd_ < 0)
            CannotCreateFile(place.path, errno);
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 20) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                const int error = errno;
                ::close(fd_);
                CannotCreateFile(place.path, error);
            }
            if (waited >= 10000) {
                ::close(fd_);
                throw KelvaroError(QStringLiteral("%1 \"%2\". Another program has held its lock on \"%3\" for ten "
                                                  "seconds.")
                                       .arg(CannotCreate, place.path, lockPath_));
            }
            ::usleep(20000);
        }
    }
    ~HistoryLock() { ::close(fd_); }
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

private:
    QString lockPath_;
    int fd_ = -1;
};

// The folder a new history file goes into, made when it is not there.
void MakeFolderFor(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw KelvaroError(QStringLiteral("%1 \"%2\". The folder %3 cannot be made.").arg(CannotCreate, path, folder));
}

// The window's entries that the file lacks (a copy for each one it lacks),
// after what it holds: a file deleted or emptied meanwhile loses nothing
// that the window shows. Their bytes come along where the encodings agree.
// Entries are found by a hash of their bytes, then compared whole.
void AddShownEntries(HistoryList& history, const HistoryList& shown) {
    const bool sameBytes = SameBytes(history.Encoding(), shown.Encoding());
    std::vector<std::pair<std::size_t, qsizetype>> onDisk(std::size_t(history.Size()));
    for (qsizetype i = 0; i < history.Size(); ++i)
        onDisk[std::size_t(i)] = {qHash(history.BytesAt(i)), i};
    std::sort(onDisk.begin(), onDisk.end());
    std::vector<bool> matched(onDisk.size(), false);
    const qsizetype count = shown.Size();
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray converted = sameBytes ? QByteArray() : history.Encoded(shown.At(i));
        const QByteArrayView key = sameBytes ? shown.BytesAt(i) : QByteArrayView(converted);
        const std::size_t hash = qHash(key);
        auto it = std::lower_bound(onDisk.begin(), onDisk.end(), std::pair<std::size_t, qsizetype>(hash, 0));
        bool found = false;
        for (; it != onDisk.end() && it->first == hash && !found; ++it) {
            const std::size_t k = std::size_t(it - onDisk.begin());
            found = !matched[k] && history.BytesAt(it->second) == key;
            if (found)
                matched[k] = true;
        }
        if (!found)
            history.AppendBytes(key);
    }
}

// What must follow a history file's old bytes for what comes after to start
// a line of its own: a line break where its last line has none.
QByteArray LineEndAfter(const QByteArray& old) {
    const HistoryEncoding encoding = EncodingByMark(old);
    const bool wide = IsUtf16(encoding);
    const qsizetype text = old.size() - MarkOf(encoding).size();
    const qsizetype unit = wide ? 2 : 1;
    if (text < unit)
        return QByteArray();
    const char16_t last = wide ? UnitAt(old.constData(), MarkOf(encoding).size() + (text / 2 - 1) * 2,
                                        encoding == HistoryEncoding::Utf16BE)
                               : char16_t(std::uint8_t(old.back()));
    if (last == u'\r' || last == u'\n')
        return QByteArray();
    return LineBreakOf(encoding).right(unit);
}

}  // namespace

void WriteHistoryFile(const QString& path, const HistoryList& history, HistoryWrite how) {
    const QByteArray bytes = EncodeHistory(history);
    if (how == HistoryWrite::InPlace) {
        RewriteFileInPlace(path, bytes, CannotCreate, LineEndAfter);
        return;
    }
    MakeFolderFor(path);
    ReplaceFile(path, bytes, CannotCreate);
}

void WriteHistoryFile(const QString& path, const QStringList& entries, HistoryEncoding encoding, HistoryWrite how) {
    WriteHistoryFile(path, HistoryList::Of(entries, encoding), how);
}

void ApplyHistoryChange(HistoryList& history, const HistoryChange& change,
                        const std::function<bool(const QString&)>& fileExists) {
    switch (change.kind) {
    case HistoryChange::Add: {
        const QByteArray encoded = history.Encoded(change.path);
        history.RemoveWhere([&](qsizetype i) { return history.Is(i, change.path, encoded); });
        history.AppendBytes(encoded);
        break;
    }
    case HistoryChange::RemoveAbsent:
        history.RemoveWhere([&](qsizetype i) { return !fileExists(history.At(i)); });
        break;
    case HistoryChange::Clear:
        history.Clear();
        break;
    }
}

HistoryList SaveHistoryChange(const HistoryPlace& place, const HistoryChange& change, const HistoryList& shown,
                              const std::function<bool(const QString&)>& fileExists, FileStamp* known) {
    if (place.how == HistoryWrite::Replace)
        MakeFolderFor(place.path);
    const HistoryLock lock(place);
    // No save of this history is under way: what killed saves left goes,
    // and the lock file of earlier versions too.
    RemoveLeftoverTemporaries(place.path);
    if (place.how == HistoryWrite::Replace && IsRegularFile(place.path + QStringLiteral(".lock")))
        QFile::remove(place.path + QStringLiteral(".lock"));
    // A folder where the file belongs fails as any save that cannot be made.
    if (KindOf(place.path) == FileKind::Folder)
        throw KelvaroError(QStringLiteral("%1 \"%2\". It is a folder.").arg(CannotCreate, place.path));
    HistoryList history(shown.Encoding());
    if (known && known->size >= 0 && StampOf(place.path) == *known) {
        // Nobody wrote it since: it holds what the window showed before its change.
        history = shown;
    } else {
        // What another copy wrote meanwhile is the start; until this place
        // has a file of its own, the file it was read from at start is.
        const QString source = KindOf(place.path) != FileKind::Missing ? place.path : place.readFrom;
        if (KindOf(source) != FileKind::Missing)
            history = ReadHistoryFile(source);
        AddShownEntries(history, shown);
        ApplyHistoryChange(history, change, fileExists);
    }
    const QByteArray bytes = EncodeHistory(history);
    if (place.how == HistoryWrite::InPlace) {
        RewriteFileInPlace(place.path, bytes, CannotCreate, LineEndAfter);
    } else {
        ReplaceFile(place.path, bytes, CannotCreate);
    }
    if (known)
        *known = StampOf(place.path);
    return history;
}

bool PathIsWritable(const QString& path) { return MayWrite(path); }

HistoryPlace ChooseHistoryPlace(const QString& appDir, const QString& dataDir,
                                const std::function<bool(const QString&)>& canWrite) {
    const QString own = QDir(appDir).filePath(QStringLiteral("history.log"));
    if (canWrite(appDir) || dataDir.isEmpty())
        return {own, own, HistoryWrite::Replace};
    if (IsRegularFile(own) && canWrite(own))
        return {own, own, HistoryWrite::InPlace};
    const QString mine = QDir(dataDir).filePath(QStringLiteral("history.log"));
    return {mine, KindOf(mine) != FileKind::Missing ? mine : own, HistoryWrite::Replace};
}
