#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HandOver.h"
#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "QtPrinters.h"

// Every byte string is a path on Linux, and comes back as it was.
TEST(PathBytes, EveryByteStringRoundTrips) {
    const QByteArray cases[] = {
        "/home/ann/a.jpg",
        "/home/ann/caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7.png",  // UTF-8, a four-byte emoji
        "/photos/caf\xE9.jpg",                                                 // Latin-1
        "\xEF\xBB\xBF" "starts with U+FEFF",
        "\xC0\xAF overlong slash",
        "\xED\xA0\x80 an encoded surrogate",
        "cut short \xE5\x86",
        "\xFF\xFE\x80\x81",
        "mixed \xC3\xA9 and \xE9",
    };
    for (const QByteArray& bytes : cases) {
        const QString path = PathFromBytes(bytes);
        EXPECT_EQ(PathBytes(path), bytes) << bytes.toHex().toStdString();
        if (QByteArrayView(bytes).isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF")) {
            EXPECT_EQ(path, QString::fromUtf8(bytes));
        }
    }
    EXPECT_EQ(PathFromBytes("caf\xE9"), QStringLiteral("caf") + QChar(0xDCE9));
    // A real character made of two surrogates is never read as escaped bytes.
    EXPECT_EQ(PathBytes(QString::fromUtf8("\xF0\x9F\x93\xB7")), QByteArray("\xF0\x9F\x93\xB7"));
}

TEST(ReadRegularFile, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString latin1 = PathFromBytes(QFile::encodeName(dir.path()) + "/caf\xE9.jpg");
    FILE* f = std::fopen(PathBytes(latin1).constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("bytes", f);
    std::fclose(f);

    struct Case {
        QString path;
        FileKind kind;
        const char* reason;  // empty: read
    } cases[] = {
        {latin1, FileKind::Regular, ""},
        {fifo, FileKind::Other, "not a regular file"},  // would block in open() if it were opened
        {QStringLiteral("/dev/zero"), FileKind::Other, "not a regular file"},  // would read without end
        {dir.path(), FileKind::Folder, "folder"},
        {dir.filePath("none.jpg"), FileKind::Missing, "does not exist"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOf(c.path), c.kind) << c.path.toStdString();
        QByteArray bytes;
        QString reason;
        const bool read = ReadRegularFile(c.path, bytes, reason);
        EXPECT_EQ(read, *c.reason == 0) << c.path.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        if (read) {
            EXPECT_EQ(bytes, QByteArray("bytes"));
        }
    }
    ::unlink(PathBytes(latin1).constData());  // Qt could not name it to clean up
}

// A file is read up to the limit given and no further: /proc's files say
// size 0, and pagemap gives eight bytes for every page of the address space
// (terabytes); a file of the limit exactly is read whole, one byte more is
// refused, into either kind of memory. A file that gives more than it says
// is read whole under the limit.
TEST(ReadRegularFile, NothingIsReadPastTheLimit) {
    QTemporaryDir dir;
    const QString exact = dir.filePath("exact.bin");
    QByteArray content(3 << 20, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 4099);
    QFile f(exact);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    f.close();
    const struct {
        QString path;
        std::size_t limit;
        bool read;
    } cases[] = {
        {QStringLiteral("/proc/self/pagemap"), std::size_t(1) << 20, false},
        {QStringLiteral("/proc/self/pagemap"), std::size_t(5) << 20, false},
        {exact, std::size_t(content.size()), true},
        {exact, std::size_t(content.size()) - 1, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.path.toStdString() + " limit " + std::to_string(c.limit);
        QByteArray bytes;
        QString reason;
        EXPECT_EQ(ReadRegularFile(c.path, bytes, reason, c.limit), c.read) << name;
        std::unique_ptr<HugePageBuffer> buffer;
        std::size_t size = 0;
        QString hugeReason;
        EXPECT_EQ(ReadRegularFile(c.path, buffer, size, hugeReason, c.limit), c.read) << name;
        if (c.read) {
            EXPECT_EQ(bytes, content) << name;
            ASSERT_TRUE(buffer) << name;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer->data), qsizetype(size)), content) << name;
        } else {
            const QString words = QStringLiteral("it holds more than %1 MiB").arg(c.limit >> 20);
            EXPECT_EQ(reason, words) << name;
            EXPECT_EQ(hugeReason, words) << name;
            EXPECT_TRUE(bytes.isEmpty() && !buffer && size == 0) << name;
        }
    }
    // Under the limit, such a file is read to its end: smaps of a process
    // that has Qt loaded says size 0 and holds more than 64 KiB.
    QByteArray smaps;
    QString reason;
    ASSERT_TRUE(ReadRegularFile(QStringLiteral("/proc/self/smaps"), smaps, reason, std::size_t(64) << 20)) << reason.toStdString();
    std::unique_ptr<HugePageBuffer> buffer;
    std::size_t size = 0;
    ASSERT_TRUE(ReadRegularFile(QStringLiteral("/proc/self/smaps"), buffer, size, reason, std::size_t(64) << 20));
    const QByteArray huge(reinterpret_cast<const char*>(buffer->data), qsizetype(size));
    for (const QByteArray& read : {smaps, huge}) {
        EXPECT_GT(read.size(), 65536);
        EXPECT_TRUE(read.endsWith("\n") && read.contains("\nRss:"));
    }
    EXPECT_EQ(huge.left(huge.indexOf('\n')), smaps.left(smaps.indexOf('\n')));
}

// The one writer writes a regular file or a new name, following a link to
// the file it names; a pipe, a device or a folder, directly or behind a
// link, is refused by name and left as it was.
TEST(ReplaceFile, OnlyARegularFileOrANewNameIsWritten) {
    QTemporaryDir dir;
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    auto symlink = [&](const char* to, const char* name) {
        return ::symlink(QFile::encodeName(dir.filePath(to)).constData(), QFile::encodeName(dir.filePath(name)).constData()) == 0;
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QFile plain(dir.filePath("plain.png"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write("old") == 3);
    plain.close();
    ASSERT_TRUE(symlink("pipe", "to-pipe") && symlink("plain.png", "to-plain") && symlink("folder", "to-folder") &&
                symlink("made-by-link.png", "dangling") && symlink("loop2", "loop1") && symlink("loop1", "loop2") &&
                symlink("itself", "itself"));

    struct Case {
        const char* name;
        const char* refusal;  // empty: written
        const char* written;  // the file that then holds the bytes
    } cases[] = {
        {"pipe", "not a regular file", ""},      {"to-pipe", "not a regular file", ""},
        {"folder", "folder", ""},                {"to-folder", "folder", ""},
        {"to-plain", "", "plain.png"},           {"new.png", "", "new.png"},
        {"dangling", "", "made-by-link.png"},    {"loop1", "circle", ""},
        {"itself", "circle", ""},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        try {
            ReplaceFile(path, "new");
            EXPECT_STREQ(c.refusal, "") << c.name << " was written";
            EXPECT_EQ(bytesOf(dir.filePath(c.written)), QByteArray("new")) << c.name;
        } catch (const KelvaroError& e) {
            EXPECT_TRUE(e.message().startsWith("Cannot write file \"" + path + "\".")) << e.what();
            EXPECT_TRUE(*c.refusal && e.message().contains(c.refusal)) << e.what();
        }
    }
    EXPECT_EQ(KindOf(dir.filePath("pipe")), FileKind::Other);
    EXPECT_EQ(KindOf(dir.filePath("folder")), FileKind::Folder);
    EXPECT_TRUE(QFileInfo(dir.filePath("to-plain")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("dangling")).isSymLink());
    // Nothing but what was named is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"dangling", "folder", "itself", "loop1", "loop2", "made-by-link.png", "new.png", "pipe",
                           "plain.png", "to-folder", "to-pipe", "to-plain"}));
    EXPECT_TRUE(QFileInfo(dir.filePath("loop1")).isSymLink());
}

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A process number that no process has: a child that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

// A save clears what killed saves of any file in its folder left behind,
// and nothing else: names a user may give files and the temporaries of a
// save that may still be running all stay.
TEST(ReplaceFile, ClearsOnlyDeadTemporariesOfItsOwnMaking) {
    QTemporaryDir dir;
    const QByteArray dead = QByteArray::number(EndedProcess());
    const QByteArray running = QByteArray::number(::getppid());
    const struct {
        QByteArray name;
        bool cleared;
    } names[] = {
        {".cells.csv.kelvaro-save-" + dead + "-5ZK6yH", true},
        {".cells.csv.kelvaro-save-" + dead + "-000000", true},
        {".cells.csv.kelvaro-save-" + running + "-5ZK6yH", false},  // still writing
        {".cells.csv.5ZK6yH", false},
        {".cells.csv.backup", false},
        {".cells.csv.2024v1", false},
        {".cells.csv.kelvaro-save-", false},
        {".cells.csv.kelvaro-save-" + dead + "-5ZK6y", false},
        {".cells.csv.kelvaro-save-" + dead + "-5ZK6y!", false},
        {".cells.csv.kelvaro-save-x" + dead + "-5ZK6yH", false},
        {".other.csv.kelvaro-save-" + dead + "-5ZK6yH", true},
        {".history.log.kelvaro-save-" + dead + "-a1B2c3", true},
        {".x.kelvaro-save-1-y.kelvaro-save-" + dead + "-a1B2c3", true},
        {".other.csv.kelvaro-save-" + running + "-5ZK6yH", false},
        {".other.csv.kelvaro-save-" + dead + "-5ZK6yH.txt", false},
        {"cells.csv.kelvaro-save-" + dead + "-5ZK6yH", false},
        {"other.csv.kelvaro-save-" + dead + "-5ZK6yH", false},
    };
    for (const auto& n : names)
        ASSERT_TRUE(Write(dir.filePath(QString::fromLatin1(n.name)), "x"));
    ReplaceFile(dir.filePath("cells.csv"), "new");
    QStringList left{"cells.csv"};
    for (const auto& n : names)
        if (!n.cleared)
            left.append(QString::fromLatin1(n.name));
    left.sort();
    QStringList there = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    there.sort();
    EXPECT_EQ(there, left);
}

// A file replaced keeps its owner, group and mode where the writer may give
// them; one who may not keep the group gives the group's rights to no other
// group (the writer's own would get them). The writers are children that
// become another user, so this needs root.
TEST(ReplaceFile, KeepsOwnerGroupAndModeAsFarAsItMay) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other users and to become one";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(dir.filePath("cells.csv"));
    const uid_t owner = 1234, nobody = 65534;
    struct Case {
        const char* name;
        uid_t writer;
        gid_t writerGroups[2];  // the first is the writer's own
        mode_t before;
        uid_t uidAfter;
        gid_t gidAfter;
        mode_t after;
    } cases[] = {
        {"root", 0, {0, 0}, 0642, owner, owner, 0642},
        {"another user in the group", nobody, {nobody, owner}, 0460, nobody, owner, 0460},
        {"another user outside the group", nobody, {nobody, nobody}, 0642, nobody, nobody, 0602},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Write(dir.filePath("cells.csv"), "old"));
        ASSERT_EQ(::chown(path.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.constData(), c.before), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(2, c.writerGroups) != 0 || ::setgid(c.writerGroups[0]) != 0 || ::setuid(c.writer) != 0)
                ::_exit(3);
            try {
                ReplaceFile(dir.filePath("cells.csv"), "new");
            } catch (const KelvaroError&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
        struct stat s {};
        ASSERT_EQ(::stat(path.constData(), &s), 0);
        EXPECT_EQ(s.st_uid, c.uidAfter) << c.name;
        EXPECT_EQ(s.st_gid, c.gidAfter) << c.name;
        EXPECT_EQ(s.st_mode & 07777, c.after) << c.name;
        QFile f(dir.filePath("cells.csv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "new") << c.name;
        f.remove();
    }
}

// What kelvaro-open makes of its arguments: the first photo, made absolute;
// the rest left out by name; help; and what it refuses.
TEST(Launcher, PlansFromItsArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string photo, error;
        std::vector<std::string> ignored;
        bool help;
    } cases[] = {
        {{"a.jpg"}, "/home/u/a.jpg", "", {}, false},
        {{"/p/a.jpg", "b.png", "c.heic"}, "/p/a.jpg", "", {"b.png", "c.heic"}, false},
        {{"--", "-dash.jpg"}, "/home/u/-dash.jpg", "", {}, false},
        {{"a.jpg", "--help"}, "", "", {}, true},
        {{"-h"}, "", "", {}, true},
        {{}, "", "no photo named", {}, false},
        {{"--verbose", "a.jpg"}, "", "unknown option --verbose", {}, false},
        {{""}, "", "an empty name is no photo", {}, false},
    };
    for (const Case& c : cases) {
        const LaunchPlan plan = PlanLaunch(c.args, "/home/u");
        EXPECT_EQ(plan.photo, c.photo) << c.args.size();
        EXPECT_EQ(plan.error, c.error) << c.args.size();
        EXPECT_EQ(plan.ignored, c.ignored) << c.args.size();
        EXPECT_EQ(plan.help, c.help) << c.args.size();
    }
    EXPECT_EQ(PlanLaunch({"x.png"}, "/").photo, "/x.png");
}
