#include "FileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "Files.h"
#include "WriteFully.h"

namespace {

struct Fault {
    bool armed = false;
    FileStep step = FileStep::Create;
    int error = 0;
};
Fault fault;
struct Stop {
    FileStep step = FileStep::Create;
    std::function<void()> reached;
};
Stop stop;

// The injected failure of this step, if one is due.
int Injected(FileStep step) {
    if (stop.reached && stop.step == step)
        std::exchange(stop.reached, nullptr)();
    if (!fault.armed || fault.step != step)
        return 0;
    fault.armed = false;
    return fault.error;
}

// A file that would grow past the process's size limit must fail its write
// (EFBIG), not end the program.
void IgnoreFileSizeSignal() {
    static const bool ignored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.'); }

// A temporary's name: "." + the file's name (cut short where it is long) +
// this tag, the writing process's number and six letters or digits that
// mkostemp fills in. No user names a file so, and the number tells whether
// the save that made it may still be under way.
constexpr char TemporaryTag[] = ".kelvaro-save-";
constexpr qsizetype LongestNamePart = 160;

QByteArray TemporaryPrefix(const QByteArray& folder, const QByteArray& name) {
    return folder + "/." + name.left(LongestNamePart) + TemporaryTag;
}

struct Target {
    QByteArray path;    // where the bytes go: the file a link names
    QByteArray folder;  // its folder
    QByteArray name;
};

Target Split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return {path, slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// Follows links, a dangling one included, to the name they end at; empty
// for links that lead round in a circle or further than the system follows.
QByteArray FollowLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat s {};
        if (::lstat(path.constData(), &s) != 0 || !S_ISLNK(s.st_mode))
            return path;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), to, sizeof to - 1);
        if (n <= 0)
            return path;
        const QByteArray next(to, n);
        path = next.startsWith('/') ? next : Split(path).folder + '/' + next;
    }
    return QByteArray();
}

// The number of the process that made a temporary of ours with this tail
// ("1234-AbC123"), or 0 when the tail is not one.
pid_t MakerOf(const QByteArray& tail) {
    const qsizetype dash = tail.indexOf('-');
    if (dash <= 0 || tail.size() - dash - 1 != 6)
        return 0;
    for (const char c : tail.mid(dash + 1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return 0;
    bool number = false;
    const long pid = tail.left(dash).toLong(&number);
    return number && pid > 0 ? pid_t(pid) : 0;
}

// Whether a process of that number may still be writing.
bool MayBeRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes the temporaries that saves killed half-way left in target's
// folder, of any file there, once the process that made them has ended;
// with anyMaker, those of target itself whoever made them. Only our own
// names, never a user's file.
void RemoveDeadTemporaries(const Target& target, bool anyMaker) {
    const QByteArray ownPrefix = TemporaryPrefix(QByteArray(), target.name).mid(1);
    DIR* dir = ::opendir(target.folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const qsizetype tag = name.lastIndexOf(TemporaryTag);
        if (!name.startsWith('.') || tag < 1)
            continue;
        const pid_t maker = MakerOf(name.mid(tag + qsizetype(sizeof TemporaryTag) - 1));
        if (maker == 0 || ((!anyMaker || !name.startsWith(ownPrefix)) && MayBeRunning(maker)))
            continue;
        const QByteArray full = target.folder + '/' + name;
        struct stat s {};
        if (::lstat(full.constData(), &s) == 0 && S_ISREG(s.st_mode))
            ::unlink(full.constData());
    }
    ::closedir(dir);
}

class Writer {
public:
    Writer(const QString& path, const QString& failure) : path_(path), failure_(failure) {
        IgnoreFileSizeSignal();
        const QByteArray followed = FollowLinks(PathBytes(path));
        if (followed.isEmpty())
            Fail(QStringLiteral("It is a link that leads round in a circle, not to a file, and is left as it is."));
        target_ = Split(followed);
    }

    [[noreturn]] void Fail(int error) const { Fail(Reason(error)); }
    [[noreturn]] void Fail(const QString& reason) const {
        throw KelvaroError(QStringLiteral("%1 \"%2\". %3").arg(failure_, path_, reason));
    }

    // What is there now, refused unless it is a regular file that may be
    // written; false when nothing is there.
    bool CheckExisting(struct stat& s) const {
        if (::stat(target_.path.constData(), &s) != 0)
            return false;
        if (S_ISDIR(s.st_mode))
            Fail(QStringLiteral("It is a folder."));
        if (!S_ISREG(s.st_mode))
            Fail(QStringLiteral("It is not a regular file but a device, a pipe or a socket, and is left as it is."));
        if (!MayWrite(PathFromBytes(target_.path)))
            Fail(EACCES);
        return true;
    }

    const Target& target() const { return target_; }

private:
    QString path_;
    QString failure_;
    Target target_;
};

}  // namespace

bool MayWrite(const QString& path) {
    const QByteArray bytes = PathBytes(path);
    struct stat s {};
    if (::stat(bytes.constData(), &s) != 0)
        return ::access(bytes.constData(), W_OK) == 0;
    if (::access(bytes.constData(), W_OK) != 0)
        return false;
    return S_ISDIR(s.st_mode) || (s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

void FailNextReplaceAt(FileStep step, int error) { fault = {error != 0, step, error}; }

void WhenWriterReaches(FileStep step, std::function<void()> reached) { stop = {step, std::move(reached)}; }

void ReplaceFile(const QString& path, const QByteArray& bytes, const QString& failure) {
    const Writer writer(path, failure);
    const Target& target = writer.target();
    struct stat old {};
    const bool existed = writer.CheckExisting(old);
    // What killed saves of this file left goes before this one adds its own.
    RemoveDeadTemporaries(target, false);
    QByteArray temporary = TemporaryPrefix(target.folder, target.name) + QByteArray::number(::getpid()) + "-XXXXXX";

    int fd = -1;
    int error = Injected(FileStep::Create);
    if (!error) {
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            error = errno;
    }
    if (error)
        writer.Fail(error);
    auto abandon = [&](int why) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        writer.Fail(why);
    };
    if (existed) {
        // Another user's file becomes ours, in its group where we are in it;
        // where not, what its group could do is given to no other group.
        const bool groupKept = ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, -1, old.st_gid) == 0;
        ::fchmod(fd, old.st_mode & (groupKept ? 07777 : 07777 & ~(S_IRWXG | S_ISGID)));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    if ((error = Injected(FileStep::Write)) ||
        (!bytes.isEmpty() && (error = WriteFully(fd, bytes.constData(), std::size_t(bytes.size())))))
        abandon(error);
    if ((error = Injected(FileStep::Sync)) || (::fsync(fd) != 0 && (error = errno)))
        abandon(error);
    error = Injected(FileStep::Close);
    if (::close(fd) != 0 && !error)
        error = errno;
    fd = -1;
    if (error)
        abandon(error);
    if ((error = Injected(FileStep::Rename)) ||
        (::rename(temporary.constData(), target.path.constData()) != 0 && (error = errno)))
        abandon(error);
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(target.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

namespace {

// The mark that makes a rewrite's record whole: NUL, the tag, the new
// content's hash in 16 hex digits, NUL; the record's base64 runs back from
// it to the NUL before.
constexpr char RewriteTag[] = "kelvaro-rewrite ";
constexpr qsizetype RewriteMarkSize = 1 + qsizetype(sizeof RewriteTag) - 1 + 16 + 1;

std::uint64_t Fnv1a(const QByteArray& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes)
        h = (h ^ std::uint8_t(c)) * 0x100000001b3ull;
    return h;
}

QByteArray RewriteMark(const QByteArray& content) {
    return '\0' + QByteArray(RewriteTag) + QByteArray::number(qulonglong(Fnv1a(content)), 16).rightJustified(16, '0') +
           '\0';
}

}  // namespace

QByteArray CompletedRewrite(const QByteArray& file) {
    const qsizetype markAt = file.size() - RewriteMarkSize;
    if (markAt < 1 || !file.endsWith('\0') || file[markAt] != '\0' ||
        QByteArrayView(file).sliced(markAt + 1, qsizetype(sizeof RewriteTag) - 1) != QByteArrayView(RewriteTag))
        return file;
    const qsizetype start = file.lastIndexOf('\0', markAt - 1);
    if (start < 0)
        return file;
    const auto decoded = QByteArray::fromBase64Encoding(file.mid(start + 1, markAt - start - 1),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || RewriteMark(*decoded) != file.mid(markAt))
        return file;
    return *decoded;
}

void RewriteFileInPlace(const QString& path, const QByteArray& bytes, const QString& failure,
                        const std::function<QByteArray(const QByteArray& old)>& afterOld) {
    const Writer writer(path, failure);
    struct stat s {};
    if (!writer.CheckExisting(s))
        writer.Fail(ENOENT);
    const int fd = ::open(writer.target().path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        writer.Fail(errno);
    auto fail = [&](int error) {
        ::close(fd);
        writer.Fail(error);
    };
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode))
        fail(EINVAL);
    // The old content, to put back should the new one not fit after all.
    QByteArray old(qsizetype(s.st_size), Qt::Uninitialized);
    for (qsizetype done = 0; done < old.size();) {
        const ssize_t n = ::pread(fd, old.data() + done, std::size_t(old.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : EIO);
        done += n;
    }
    auto putBack = [&](int error) {
        if (WriteFully(fd, old.constData(), std::size_t(old.size()), 0) == 0 && ::ftruncate(fd, off_t(old.size())) == 0)
            ::fsync(fd);
        fail(error);
    };
    auto write = [&](const QByteArray& part, off_t at) { return WriteFully(fd, part.constData(), std::size_t(part.size()), at); };
    // A rewrite killed after its mark is finished first: its content over
    // the start, then cut, the mark standing until then.
    if (const QByteArray completed = CompletedRewrite(old); completed != old) {
        int error = write(completed, 0);
        if (error || (::ftruncate(fd, off_t(completed.size())) != 0 && (error = errno)) ||
            (::fsync(fd) != 0 && (error = errno)))
            fail(error);
        old = completed;
    }
    // The record goes past the end of the new content, which is written over
    // the start; base64 holds no line break and no NUL, a piece at a time.
    const QByteArray tail = afterOld ? afterOld(old) : QByteArray();
    const qsizetype zeros = std::max<qsizetype>(4, bytes.size() - old.size() - tail.size() + 4);
    off_t at = off_t(old.size());
    int error = Injected(FileStep::Reserve);
    if (!error && !(error = write(tail + QByteArray(zeros, '\0'), at)))
        at += off_t(tail.size() + zeros);
    constexpr qsizetype Piece = 3 << 20;
    for (qsizetype from = 0; !error && from < bytes.size(); from += Piece) {
        const QByteArray encoded = bytes.mid(from, Piece).toBase64();
        if (!(error = write(encoded, at)))
            at += off_t(encoded.size());
    }
    if (error || (::fsync(fd) != 0 && (error = errno)))
        putBack(error);
    if ((error = Injected(FileStep::Mark)) || (error = write(RewriteMark(bytes), at)) ||
        (::fsync(fd) != 0 && (error = errno)))
        putBack(error);
    // Marked: from here the file reads as the new content, whatever it holds.
    const qsizetype half = bytes.size() / 2;
    if ((error = Injected(FileStep::Write)) || (error = WriteFully(fd, bytes.constData(), std::size_t(half), 0)) ||
        (error = Injected(FileStep::Halfway)) ||
        (error = WriteFully(fd, bytes.constData() + half, std::size_t(bytes.size() - half), off_t(half))))
        putBack(error);
    if ((error = Injected(FileStep::Truncate)) || (::ftruncate(fd, off_t(bytes.size())) != 0 && (error = errno)))
        putBack(error);
    if ((error = Injected(FileStep::Sync)) || (::fsync(fd) != 0 && (error = errno)))
        putBack(error);
    if (::close(fd) != 0)
        writer.Fail(errno);
}

void RemoveLeftoverTemporaries(const QString& path) {
    const QByteArray followed = FollowLinks(PathBytes(path));
    if (!followed.isEmpty())
        RemoveDeadTemporaries(Split(followed), true);
}
