/*
 * Turns the history file's bytes into a list of entries and back, and decides where that file
 * lives. Reading detects the encoding from the leading mark and returns it with the entries;
 * handing the same encoding to WriteHistoryFile keeps the file's format. Writing encodes
 * everything first, then either replaces the file through QSaveFile or overwrites it where it
 * stands. ChooseHistoryPlace picks between the two by what the user may write to.
 */
#include "HistoryFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "Error.h"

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

// SystemDefault has no row in Marks, so it falls through to the system encoding here and to an
// empty mark in MarkOf.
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
    QByteArrayView body(bytes);
    QStringConverter::Encoding converter = SystemEncoding;
    for (const Mark& m : Marks)
        if (bytes.startsWith(m.bytes)) {
            result.encoding = m.encoding;
            converter = m.converter;
            body = body.sliced(m.bytes.size());
            break;
        }
    // Our mark is gone; a second one is text and stays, so it is written back.
    QStringDecoder decoder(converter, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(body);

    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        result.entries.append(text.mid(start, i - start));
        // CR LF is one break, so the LF is stepped over. "a", CR LF, CR LF, "b" gives three
        // entries, the middle one empty.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break is an entry too; when the file ends in a break, start equals n and
    // nothing is added.
    if (start < n)
        result.entries.append(text.mid(start));
    return result;
}

QByteArray EncodeHistory(const QStringList& entries, HistoryEncoding encoding) {
    QString text;
    qsizetype size = 0;
    for (const QString& e : entries)
        size += e.size() + 2;
    text.reserve(size);
    for (const QString& e : entries) {
        text += e;
        text += QLatin1String("\r\n");
    }
    // Without the WriteBom flag the encoder writes no mark of its own, so the one from MarkOf is
    // not doubled.
    QStringEncoder encoder(ConverterOf(encoding), QStringConverter::Flag::Stateless);
    return MarkOf(encoding) + QByteArray(encoder.encode(text));
}

HistoryText ReadHistoryFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KelvaroError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KelvaroError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return DecodeHistory(bytes);
}

namespace {

[[noreturn]] void CannotWrite(const QString& path, int error) {
    throw KelvaroError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// Overwrites an existing file from its start. There is no O_CREAT, so a missing file is an error,
// and no O_TRUNC, so the old length stays until the new bytes are written.
void RewriteInPlace(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        CannotWrite(path, errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes; done carries the offset on to the next round.
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        // A signal came before anything was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so a full disk is reported instead. The code is saved
            // before close, which may change errno.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            CannotWrite(path, error);
        }
        done += n;
    }
    // Cuts off what is left of a longer old file, then has the data pushed to the disk before
    // success is reported.
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        CannotWrite(path, error);
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0)
        CannotWrite(path, errno);
}

}  // namespace

void WriteHistoryFile(const QString& path, const QStringList& entries, HistoryEncoding encoding, HistoryWrite how) {
    const QByteArray bytes = EncodeHistory(entries, encoding);
    if (how == HistoryWrite::InPlace) {
        RewriteInPlace(path, bytes);
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Creates missing parent folders too, since QSaveFile does not.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw KelvaroError(QStringLiteral("Cannot create file \"%1\". The folder %2 cannot be made.").arg(path, folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw KelvaroError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

// Judged for the real user id; a path that does not exist gives false.
bool PathIsWritable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// Tries the places in order of preference. Replacing needs a writable folder, because QSaveFile
// puts its temporary file beside the target; if only the existing file is writable, it is
// rewritten in place. Without a data folder the program's own folder is the answer even when it is
// not writable.
HistoryPlace ChooseHistoryPlace(const QString& appDir, const QString& dataDir,
                                const std::function<bool(const QString&)>& canWrite) {
    const QString own = QDir(appDir).filePath(QStringLiteral("history.log"));
    if (canWrite(appDir) || dataDir.isEmpty())
        return {own, own, HistoryWrite::Replace};
    if (QFileInfo(own).isFile() && canWrite(own))
        return {own, own, HistoryWrite::InPlace};
    const QString mine = QDir(dataDir).filePath(QStringLiteral("history.log"));
    // The second path stays on the program folder's file until one exists in the data folder.
    return {mine, QFileInfo::exists(mine) ? mine : own, HistoryWrite::Replace};
}
