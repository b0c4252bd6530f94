#include "HistoryFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "Error.h"
#include "Files.h"
#include "WriteFully.h"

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

[[noreturn]] void CannotWrite(const QString& path, int error) {
    throw KelvaroError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

void RewriteInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(PathBytes(path).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        CannotWrite(path, errno);
    if (const int error = WriteFully(fd, bytes.constData(), std::size_t(bytes.size()), 0)) {
        ::close(fd);
        CannotWrite(path, error);
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        CannotWrite(path, error);
    }
    if (::close(fd) != 0)
        CannotWrite(path, errno);
}

// Another running copy of the program saves the same history: one save at a
// time, each from what the other left. A lock file beside history.log, or
// history.log itself where it is rewritten in place.
class HistoryLock {
public:
    explicit HistoryLock(const HistoryPlace& place) {
        lockPath_ = place.how == HistoryWrite::InPlace ? place.path : place.path + QStringLiteral(".lock");
        fd_ = ::open(PathBytes(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd_ < 0)
            CannotWrite(lockPath_, errno);
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 20) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                Fail(errno);
            if (waited >= 10000)
                throw KelvaroError(QStringLiteral("Cannot write file \"%1\". Another program has held its lock file "
                                                  "\"%2\" for ten seconds.")
                                       .arg(place.path, lockPath_));
            ::usleep(20000);
        }
    }
    ~HistoryLock() { ::close(fd_); }
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

private:
    [[noreturn]] void Fail(int error) {
        ::close(fd_);
        CannotWrite(lockPath_, error);
    }
    QString lockPath_;
    int fd_ = -1;
};

// The folder a new history file goes into, made when it is not there.
void MakeFolderFor(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw KelvaroError(QStringLiteral("Cannot write file \"%1\". The folder %2 cannot be made.").arg(path, folder));
}

}  // namespace

void WriteHistoryFile(const QString& path, const HistoryText& history, HistoryWrite how) {
    const QByteArray bytes = EncodeHistory(history);
    if (how == HistoryWrite::InPlace) {
        RewriteInPlace(path, bytes);
        return;
    }
    MakeFolderFor(path);
    ReplaceFile(path, bytes);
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

HistoryText SaveHistoryChange(const HistoryPlace& place, const HistoryChange& change, HistoryEncoding encodingWhenNew,
                              const std::function<bool(const QString&)>& fileExists) {
    if (place.how == HistoryWrite::Replace)
        MakeFolderFor(place.path);  // the lock file goes there too
    const HistoryLock lock(place);
    HistoryText history;
    history.encoding = encodingWhenNew;
    // What another copy wrote meanwhile is the start; until this place has a
    // file of its own, the file it was read from at start is.
    const QString source = KindOf(place.path) != FileKind::Missing ? place.path : place.readFrom;
    if (KindOf(source) != FileKind::Missing)
        history = ReadHistoryFile(source);
    ApplyHistoryChange(history, change, fileExists);
    WriteHistoryFile(place.path, history, place.how);
    return history;
}

bool PathIsWritable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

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
