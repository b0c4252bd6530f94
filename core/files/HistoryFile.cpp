#include "HistoryFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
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

struct Mark {
    HistoryEncoding encoding;
    QByteArray bytes;
    QStringConverter::Encoding converter;
};

const Mark Marks[] = {
    {HistoryEncoding::Utf8WithMark, QByteArray("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {HistoryEncoding::Utf16LE, QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {HistoryEncoding::Utf16BE, QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

// Linux's narrow encoding is UTF-8.
constexpr QStringConverter::Encoding SystemEncoding = QStringConverter::Utf8;

QStringConverter::Encoding ConverterOf(HistoryEncoding e) {
    for (const Mark& m : Marks)
        if (m.encoding == e)
            return m.converter;
    return SystemEncoding;
}

QByteArray MarkOf(HistoryEncoding e) {
    for (const Mark& m : Marks)
        if (m.encoding == e)
            return m.bytes;
    return QByteArray();
}

}  // namespace

HistoryText DecodeHistory(const QByteArray& bytes) {
    HistoryText result;
    qsizetype markSize = 0;
    QStringConverter::Encoding converter = SystemEncoding;
    for (const Mark& m : Marks)
        if (bytes.startsWith(m.bytes)) {
            result.encoding = m.encoding;
            converter = m.converter;
            markSize = m.bytes.size();
            break;
        }
    auto add = [&](QString entry, QByteArray raw) {
        result.entries.append(std::move(entry));
        result.raw.append(std::move(raw));
    };
    if (converter == QStringConverter::Utf8) {
        // Lines are cut on bytes, and each keeps its bytes, UTF-8 or not: a
        // path is bytes on Linux.
        const qsizetype n = bytes.size();
        const char* d = bytes.constData();
        qsizetype start = markSize;
        for (qsizetype i = markSize; i < n; ++i) {
            if (d[i] != '\r' && d[i] != '\n')
                continue;
            const QByteArray line = bytes.mid(start, i - start);
            add(PathFromBytes(line), line);
            if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < n) {
            const QByteArray line = bytes.mid(start);
            add(PathFromBytes(line), line);
        }
        return result;
    }
    // Our mark is gone; a second one is text and stays, so it is written back.
    QStringDecoder decoder(converter, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(markSize));
    // Two bytes a code unit: each entry's own bytes are found by its place.
    auto rawOf = [&](qsizetype from, qsizetype to) { return bytes.mid(markSize + 2 * from, 2 * (to - from)); };
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        add(text.mid(start, i - start), rawOf(start, i));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A dangling odd byte is no character: that entry is written as read.
    if (start < n) {
        const QByteArray tail = bytes.mid(markSize + 2 * start);
        add(text.mid(start), tail.size() % 2 ? QByteArray() : tail);
    }
    return result;
}

QByteArray EncodeHistory(const HistoryText& history) {
    const HistoryEncoding encoding = history.encoding;
    const QStringConverter::Encoding converter = ConverterOf(encoding);
    QStringEncoder encoder(converter, QStringConverter::Flag::Stateless);
    const QByteArray lineBreak = converter == QStringConverter::Utf8 ? QByteArray("\r\n")
                                                                     : QByteArray(encoder.encode(u"\r\n"));
    QByteArray out = MarkOf(encoding);
    qsizetype size = out.size();
    for (const QString& e : history.entries)
        size += (e.size() + 2) * (converter == QStringConverter::Utf8 ? 1 : 2);
    out.reserve(size);
    for (qsizetype i = 0; i < history.entries.size(); ++i) {
        // An entry as it was read is written back as it was, byte for byte.
        if (i < history.raw.size() && !history.raw[i].isEmpty())
            out += history.raw[i];
        else if (converter == QStringConverter::Utf8)
            out += PathBytes(history.entries[i]);
        else
            out += QByteArray(encoder.encode(history.entries[i]));
        out += lineBreak;
    }
    return out;
}

QByteArray EncodeHistory(const QStringList& entries, HistoryEncoding encoding) {
    HistoryText history;
    history.entries = entries;
    history.encoding = encoding;
    return EncodeHistory(history);
}

HistoryText ReadHistoryFile(const QString& path) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, bytes, reason)) {
        reason[0] = reason[0].toUpper();
        throw KelvaroError(QStringLiteral("Cannot open file \"%1\". %2.").arg(path, reason));
    }
    return DecodeHistory(bytes);
}

namespace {

// The Part's words for a save that fails.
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
void AddShownEntries(HistoryText& history, const HistoryText& shown) {
    QHash<QString, int> onDisk;
    for (const QString& e : history.entries)
        ++onDisk[e];
    history.raw.resize(history.entries.size());
    const bool sameBytes = history.encoding == shown.encoding;
    for (qsizetype i = 0; i < shown.entries.size(); ++i) {
        int& left = onDisk[shown.entries[i]];
        if (left > 0) {
            --left;
            continue;
        }
        history.entries.append(shown.entries[i]);
        history.raw.append(sameBytes && i < shown.raw.size() ? shown.raw[i] : QByteArray());
    }
}

}  // namespace

void WriteHistoryFile(const QString& path, const HistoryText& history, HistoryWrite how) {
    const QByteArray bytes = EncodeHistory(history);
    if (how == HistoryWrite::InPlace) {
        RewriteFileInPlace(path, bytes, CannotCreate);
        return;
    }
    MakeFolderFor(path);
    ReplaceFile(path, bytes, CannotCreate);
}

void WriteHistoryFile(const QString& path, const QStringList& entries, HistoryEncoding encoding, HistoryWrite how) {
    HistoryText history;
    history.entries = entries;
    history.encoding = encoding;
    WriteHistoryFile(path, history, how);
}

void ApplyHistoryChange(HistoryText& history, const HistoryChange& change,
                        const std::function<bool(const QString&)>& fileExists) {
    auto removeWhere = [&](auto&& drop) {
        for (qsizetype i = history.entries.size() - 1; i >= 0; --i)
            if (drop(history.entries[i])) {
                history.entries.removeAt(i);
                if (i < history.raw.size())
                    history.raw.removeAt(i);
            }
    };
    switch (change.kind) {
    case HistoryChange::Add:
        removeWhere([&](const QString& e) { return e == change.path; });
        history.raw.resize(history.entries.size());
        history.entries.append(change.path);
        history.raw.append(QByteArray());
        break;
    case HistoryChange::RemoveAbsent:
        removeWhere([&](const QString& e) { return !fileExists(e); });
        break;
    case HistoryChange::Clear:
        history.entries.clear();
        history.raw.clear();
        break;
    }
}

HistoryText SaveHistoryChange(const HistoryPlace& place, const HistoryChange& change, const HistoryText& shown,
                              const std::function<bool(const QString&)>& fileExists) {
    if (place.how == HistoryWrite::Replace)
        MakeFolderFor(place.path);
    const HistoryLock lock(place);
    // No save of this history is under way: what killed saves left goes,
    // and the lock file of earlier versions too.
    RemoveLeftoverTemporaries(place.path);
    if (place.how == HistoryWrite::Replace && IsRegularFile(place.path + QStringLiteral(".lock")))
        QFile::remove(place.path + QStringLiteral(".lock"));
    HistoryText history;
    history.encoding = shown.encoding;
    // What another copy wrote meanwhile is the start; until this place has a
    // file of its own, the file it was read from at start is.
    // A folder where the file belongs fails as any save that cannot be made.
    if (KindOf(place.path) == FileKind::Folder)
        throw KelvaroError(QStringLiteral("%1 \"%2\". It is a folder.").arg(CannotCreate, place.path));
    const QString source = KindOf(place.path) != FileKind::Missing ? place.path : place.readFrom;
    if (KindOf(source) != FileKind::Missing)
        history = ReadHistoryFile(source);
    AddShownEntries(history, shown);
    ApplyHistoryChange(history, change, fileExists);
    WriteHistoryFile(place.path, history, place.how);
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
