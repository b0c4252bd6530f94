/*
 * Tests a list of paths kept in a text file, from the decoding of its bytes to saves that fail,
 * wait for a lock or are killed halfway. DecodeHistory makes a HistoryList of entries and
 * encoding, EncodeHistory turns it back into bytes, and ReadHistoryFile and WriteHistoryFile do
 * the same with a file, either replaced whole or rewritten in place. SaveHistoryChange goes
 * further and merges one change and the list a window shows with what is on disk.
 * FailNextReplaceAt and WhenWriterReaches stop a writer at a chosen FileStep; a failure that was
 * set stays a matter of the whole process, so tests reset it before they write for real. Size
 * limits, locks and kills are tried in forked child processes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "HistoryFile.h"
#include "QtPrinters.h"

namespace {

// Writes the code units without a mark, which the callers put in front themselves. An é (U+00E9)
// becomes E9 00 in little-endian order and 00 E9 in big-endian; a character beyond 16 bits goes
// out as its two surrogates.
QByteArray Utf16(const QString& s, bool littleEndian) {
    QByteArray out;
    for (const QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(littleEndian ? lo : hi);
        out.append(littleEndian ? hi : lo);
    }
    return out;
}

// Opening for writing empties a file that is there, so nothing of an earlier case stays behind. A
// short write counts as a failure.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a text of its own, so that a missing file never compares
// equal to an empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

TEST(HistoryFile, LinesAndMarks) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList entries;
        HistoryEncoding encoding;
    };
    // The é takes two bytes in UTF-8 and one unit in UTF-16, yet the entries expected below are
    // the same in all encodings.
    const QString text = QString::fromUtf8("/photos/été/a.jpg\r\n/b c.png\r\n");
    // A break ends a line and does not start one, so a final break adds no entry. CR LF is one
    // break, and a CR or LF alone is one too: "c\r\n\r\nd" gives "c", "" and "d". The mark alone
    // decides the encoding, so UTF-8 text without one is still SystemDefault. Where bytes hold NUL
    // their length is given, because a C string would end there.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), {}, HistoryEncoding::SystemDefault},
        {"no final break", "a\r\nb\r\nc", {"a", "b", "c"}, HistoryEncoding::SystemDefault},
        {"final CR LF adds nothing", "a\r\nb\r\nc\r\n", {"a", "b", "c"}, HistoryEncoding::SystemDefault},
        {"lone CR and lone LF", "a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}, HistoryEncoding::SystemDefault},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}, HistoryEncoding::SystemDefault},
        {"blank line in the middle", "a\r\n\r\nb\r\n", {"a", "", "b"}, HistoryEncoding::SystemDefault},
        {"UTF-8 mark", "\xEF\xBB\xBF" + text.toUtf8(), {QString::fromUtf8("/photos/été/a.jpg"), "/b c.png"},
         HistoryEncoding::Utf8WithMark},
        {"UTF-16 LE", "\xFF\xFE" + Utf16(text, true), {QString::fromUtf8("/photos/été/a.jpg"), "/b c.png"},
         HistoryEncoding::Utf16LE},
        {"UTF-16 BE", "\xFE\xFF" + Utf16(text, false), {QString::fromUtf8("/photos/été/a.jpg"), "/b c.png"},
         HistoryEncoding::Utf16BE},
        {"mark alone", "\xEF\xBB\xBF", {}, HistoryEncoding::Utf8WithMark},
        {"no mark, UTF-8", text.toUtf8(), {QString::fromUtf8("/photos/été/a.jpg"), "/b c.png"},
         HistoryEncoding::SystemDefault},
        // A line that holds NUL cannot be a path: a file extended with zeros
        // keeps its entries and no more.
        {"NUL lines are no entries", QByteArray("a\r\nb\0c\r\nd\r\n\0\0\0", 14), {"a", "d"},
         HistoryEncoding::SystemDefault},
        {"NUL in UTF-16", "\xFF\xFE" + Utf16(QStringLiteral("a\r\nb"), true) + QByteArray(6, '\0'), {"a"},
         HistoryEncoding::Utf16LE},
    };
    for (const Case& c : cases) {
        const HistoryList read = DecodeHistory(c.bytes);
        EXPECT_EQ(read.Entries(), c.entries) << c.name;
        EXPECT_EQ(read.Encoding(), c.encoding) << c.name;
    }
}

TEST(HistoryFile, WrittenBackUnchangedByteForByte) {
    QTemporaryDir dir;
    const QString text = QString::fromUtf8("/home/ann/Pics/a.jpg\r\n/home/ann/Pics/ünï cødé 写真.png\r\n\r\n/x.GIF\r\n");
    // Besides the four encodings these are the small cases: no bytes at all, a mark with nothing
    // after it, and a mark twice, where the second one belongs to the first entry and must not be
    // lost.
    const std::vector<QByteArray> files = {
        text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), "\xFF\xFE" + Utf16(text, true), "\xFE\xFF" + Utf16(text, false),
        QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), "\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\n"};
    for (const QByteArray& original : files) {
        const QString path = dir.filePath("history.log");
        ASSERT_TRUE(Write(path, original));
        const HistoryList read = ReadHistoryFile(path);
        // Only the texts and the encoding are handed over, so the bytes are made anew here and
        // still have to come out the same.
        WriteHistoryFile(path, read.Entries(), read.Encoding());
        EXPECT_EQ(Read(path), original) << original.toHex().toStdString();
    }
}

TEST(HistoryFile, WritingUsesCrLfAndTheMark) {
    EXPECT_EQ(EncodeHistory({"a", "b"}, HistoryEncoding::SystemDefault), QByteArray("a\r\nb\r\n"));
    // The mark is written for an empty list as well, which is how a file keeps its encoding when
    // it has no entries.
    EXPECT_EQ(EncodeHistory({}, HistoryEncoding::Utf8WithMark), QByteArray("\xEF\xBB\xBF"));
    // The mark takes 2 bytes and "a", CR and LF take 2 each, which makes the 8 bytes given as the
    // length.
    EXPECT_EQ(EncodeHistory({"a"}, HistoryEncoding::Utf16BE), QByteArray("\xFE\xFF\0a\0\r\0\n", 8));
    EXPECT_EQ(EncodeHistory({"a"}, HistoryEncoding::Utf16LE), QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8));
}

TEST(HistoryFile, BadBytesAreReadWithoutFailing) {
    // In the fourth input 9E 0D is one big-endian unit, U+9E0D. Its low byte looks like a CR, but
    // a decoder that searched for breaks byte by byte would cut the line there wrongly. The last
    // input has no break at all and consists of NUL alone.
    const std::vector<QByteArray> inputs = {QByteArray("\xC3\x28\xFF\xFE\r\nok\r\n", 9),
                                            QByteArray("\xFF\xFE" "a\0b", 5),  // odd length
                                            QByteArray("\xFE\xFF\xD8\x00", 4),  // lone surrogate
                                            QByteArray("\xFE\xFF\x9E\x0D\x69", 5),  // odd byte after a whole line
                                            QByteArray(1000, '\0')};
    for (const QByteArray& bytes : inputs) {
        const HistoryList read = DecodeHistory(bytes);
        // Whatever was read is written back in a form that reads the same,
        // with its own bytes or encoded anew.
        for (const QByteArray& written : {EncodeHistory(read), EncodeHistory(read.Entries(), read.Encoding())}) {
            // Entries and encoding must be stable after one round. The bytes themselves are not
            // compared, since damaged input may be written differently from how it came.
            const HistoryList again = DecodeHistory(written);
            EXPECT_EQ(again.Entries(), read.Entries()) << bytes.toHex().toStdString();
            EXPECT_EQ(again.Encoding(), read.Encoding());
        }
    }
    // C3 announces a second byte that 28, an opening bracket, cannot be. How the pair reads is
    // left open; what matters is that the "ok" after it survives.
    EXPECT_EQ(DecodeHistory(QByteArray("\xC3\x28ok", 4)).Entries().first().right(2), "ok");
    // A first entry that begins as a mark does keeps its bytes: UTF-8's mark
    // goes before it (here after a line that held NUL and so was none).
    const HistoryList marked = DecodeHistory(QByteArray("\xFE" "a\0\n\xFE\xFF", 6));
    ASSERT_EQ(marked.Size(), 1);
    EXPECT_EQ(EncodeHistory(marked), QByteArray("\xEF\xBB\xBF\xFE\xFF\r\n"));
    EXPECT_EQ(DecodeHistory(EncodeHistory(marked)).Entries(), marked.Entries());
}

TEST(HistoryFile, FailuresNameTheFileAndKeepTheOldOne) {
    QTemporaryDir dir;
    EXPECT_THROW(ReadHistoryFile(dir.filePath("missing.log")), KelvaroError);
    try {
        ReadHistoryFile(dir.path());  // a folder
        ADD_FAILURE() << "a folder was read";
    } catch (const KelvaroError& e) {
        EXPECT_TRUE(e.message().contains(dir.path()));
    }

    // A save that cannot be made: the folder is a file. Works whatever the user's rights.
    const QString notAFolder = dir.filePath("plain");
    ASSERT_TRUE(Write(notAFolder, "x"));
    try {
        // No folder can be made below a plain file, so the save has to fail and name the full path
        // it was meant for.
        WriteHistoryFile(notAFolder + "/history.log", {"new"}, HistoryEncoding::SystemDefault);
        ADD_FAILURE() << "wrote below a plain file";
    } catch (const KelvaroError& e) {
        EXPECT_TRUE(e.message().contains(notAFolder + "/history.log")) << e.what();
    }
    // A history.log that is a folder fails as any save does.
    const QString folder = dir.filePath("folder/history.log");
    // mkpath makes every part of the path a folder, the last one, history.log, included.
    ASSERT_TRUE(QDir().mkpath(folder));
    try {
        SaveHistoryChange({folder, folder, HistoryWrite::Replace}, {HistoryChange::Add, "/a.jpg"}, HistoryList(),
                          [](const QString&) { return true; });
        ADD_FAILURE() << "saved over a folder";
    } catch (const KelvaroError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"%1\". It is a folder.").arg(folder));
    }
    // A save replaces the old file whole and leaves no temporary file behind.
    const QString path = dir.filePath("history.log");
    ASSERT_TRUE(Write(path, "old\r\n"));
    WriteHistoryFile(path, {"new"}, HistoryEncoding::SystemDefault);
    EXPECT_EQ(Read(path), QByteArray("new\r\n"));
    // The two are "plain" and history.log; the folder made above is not counted as a file. Hidden
    // files are listed because a temporary one may have a name that begins with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left behind
}

TEST(HistoryFile, InPlaceRewritesTheFileItself) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    ASSERT_TRUE(Write(path, "\xEF\xBB\xBF" "a long first entry\r\nb\r\n"));
    // A second name of the same file sees every rewrite.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("hard.log")).constData()), 0);
    // Shorter, then longer: the old bytes never linger at the end.
    WriteHistoryFile(path, {"c"}, HistoryEncoding::Utf8WithMark, HistoryWrite::InPlace);
    EXPECT_EQ(Read(dir.filePath("hard.log")), QByteArray("\xEF\xBB\xBF" "c\r\n"));
    WriteHistoryFile(path, {"c", "a much longer entry than before"}, HistoryEncoding::Utf8WithMark,
                     HistoryWrite::InPlace);
    EXPECT_EQ(Read(dir.filePath("hard.log")), QByteArray("\xEF\xBB\xBF" "c\r\na much longer entry than before\r\n"));
    try {
        // In place means rewriting a file that exists. A missing one is an error and must not be
        // created along the way, as the last check confirms.
        WriteHistoryFile(dir.filePath("gone.log"), {"x"}, HistoryEncoding::SystemDefault, HistoryWrite::InPlace);
        ADD_FAILURE() << "rewrote a missing file";
    } catch (const KelvaroError& e) {
        EXPECT_TRUE(e.message().contains(dir.filePath("gone.log"))) << e.what();
        EXPECT_TRUE(e.message().contains("No such file")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("gone.log")));
}

TEST(HistoryFile, PlaceFollowsWhatCanBeWritten) {
    QTemporaryDir dir;
    const QString app = dir.filePath("bin"), data = dir.filePath("data");
    const QString own = app + "/history.log", mine = data + "/history.log";
    ASSERT_TRUE(QDir().mkpath(app));
    // The four flags set the scene, the rest is the expected answer. A writable program folder
    // settles it: its own file, replaced whole. If only the file can be written it is rewritten in
    // place, as no new file can be made beside it. Otherwise saves go to the user's folder, while
    // reading stays with the program's file until the user's own exists.
    struct Case {
        const char* name;
        bool folderWritable, ownExists, ownWritable, mineExists;
        QString path, readFrom;
        HistoryWrite how;
    } cases[] = {
        {"writable folder", true, true, true, true, own, own, HistoryWrite::Replace},
        {"writable folder, no file yet", true, false, false, false, own, own, HistoryWrite::Replace},
        {"writable file in a read-only folder", false, true, true, true, own, own, HistoryWrite::InPlace},
        {"read-only: the user's own, carried over", false, true, false, false, mine, own, HistoryWrite::Replace},
        {"read-only: the user's own, read back", false, true, false, true, mine, mine, HistoryWrite::Replace},
        {"read-only folder, no file", false, false, false, false, mine, own, HistoryWrite::Replace},
    };
    for (const Case& c : cases) {
        // Every case starts with neither file there. Whether a file exists is real, made on disk
        // just below.
        QFile::remove(own);
        QDir(data).removeRecursively();
        if (c.ownExists) {
            ASSERT_TRUE(Write(own, "a\r\n"));
        }
        if (c.mineExists) {
            ASSERT_TRUE(QDir().mkpath(data) && Write(mine, "b\r\n"));
        }
        // Whether something can be written is answered by this function and not by file modes, so
        // the cases hold for any user, one with full rights included.
        const HistoryPlace place = ChooseHistoryPlace(app, data, [&](const QString& p) {
            return p == app ? c.folderWritable : p == own ? c.ownWritable : true;
        });
        EXPECT_EQ(place.path, c.path) << c.name;
        EXPECT_EQ(place.readFrom, c.readFrom) << c.name;
        EXPECT_EQ(place.how, c.how) << c.name;
    }
    // The user's folder is made by the first save.
    WriteHistoryFile(mine, {"x"}, HistoryEncoding::SystemDefault);
    EXPECT_EQ(Read(mine), QByteArray("x\r\n"));
}

TEST(HistoryFile, LargeFilesAndLongLines) {
    QByteArray big;
    big.reserve(50 << 20);
    // Each line is 202 bytes with its break, so the loop stops after 259549 lines, the first count
    // that reaches 50 MiB.
    const QByteArray line = QByteArray(200, 'p') + "\r\n";
    qsizetype lines = 0;
    for (; big.size() < (50 << 20); ++lines)
        big += line;
    big += QByteArray(10 << 20, 'x');  // one line of ten megabytes, without a final break
    const HistoryList read = DecodeHistory(big);
    EXPECT_EQ(read.Entries().size(), lines + 1);
    EXPECT_EQ(read.Entries().last().size(), 10 << 20);
    // The last line had no break and gets one when written, which accounts for the 2 bytes more.
    EXPECT_EQ(EncodeHistory(read.Entries(), read.Encoding()).size(), big.size() + 2);
}

namespace {

// Hidden and system entries are listed too, so that a temporary file whose name begins with a dot
// cannot go unnoticed. The names come sorted, so the result can be compared with a fixed list.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// A save that fails at any step (a full disk) says so and leaves history.log
// as it was, with nothing left beside it.
TEST(HistoryFile, AFailedSaveLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    QByteArray old = "\xEF\xBB\xBF";
    for (int i = 0; i < 40; ++i)
        old += "/home/ann/Pictures/photo " + QByteArray::number(i) + ".jpg\r\n";
    // The new list is the old one with one entry more, so a save that went through by mistake
    // would change the file and be noticed.
    const QStringList entries = DecodeHistory(old + "/home/ann/new.jpg\r\n").Entries();
    // These are the steps of a save that replaces the file, in their order. Rename comes last: up
    // to then the old file has not been touched.
    for (const FileStep step : {FileStep::Create, FileStep::Write, FileStep::Sync, FileStep::Close, FileStep::Rename}) {
        ASSERT_TRUE(Write(path, old));
        // The next save gets "no space left" at this step, as though the system had reported it.
        FailNextReplaceAt(step, ENOSPC);
        try {
            WriteHistoryFile(path, entries, HistoryEncoding::Utf8WithMark);
            ADD_FAILURE() << "a failed save passed, step " << int(step);
        } catch (const KelvaroError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_TRUE(e.message().contains("No space left on device")) << e.what();
        }
        EXPECT_EQ(Read(path), old) << "step " << int(step);
        // Whatever file the save had begun must be gone as well, so history.log has to be alone in
        // the folder.
        EXPECT_EQ(FilesIn(dir.path()), QStringList{"history.log"}) << "step " << int(step);
    }
    // An error number of 0 takes the place of ENOSPC, so that the writes below meet only the real
    // limit.
    FailNextReplaceAt(FileStep::Create, 0);

    // The same with a real writer that runs out of room at the end: a child
    // process whose files may not grow past 1 KiB.
    ASSERT_TRUE(Write(path, old));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, so it does not run the destructor that would delete the parent's
    // temporary folder. Its exit code carries the result: 0 for the expected error, 2 for another
    // message, 1 for a save that passed.
    if (child == 0) {
        // By default this signal ends a process that writes past its limit. Ignored, it lets the
        // write fail with EFBIG, whose text is "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        // The new list needs 1332 bytes, more than the 1024 allowed, so the write starts and then
        // fails partway. The old file was written before, in the parent, which has no such limit.
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteHistoryFile(path, entries, HistoryEncoding::Utf8WithMark);
        } catch (const KelvaroError& e) {
            ::_exit(e.message().contains(path) && e.message().contains("File too large") ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"history.log"});
}

// Each save starts from the file as it is now: what another running copy
// wrote stays, and every entry it does not change keeps its bytes.
TEST(HistoryFile, ASaveAppliesItsChangeToWhatIsOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    // E9 is é in Latin-1 but not valid UTF-8 here. The file is created with fopen because its name
    // has to reach the system as these very bytes.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xE9.jpg";
    FILE* f = std::fopen(latin1.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const QString added = dir.filePath("new.png");
    // Each case gives the bytes on disk, one change and the bytes expected. An added path that is
    // already listed moves to the end, and one that is new is appended. Entries with bytes that do
    // not decode, such as FF FE E9 or a lone surrogate, keep them, and the new entry is written in
    // the file's own encoding: the 10 bytes of the UTF-16 case grow by 8 for "/b" and its break.
    // Clear drops the entries but not the mark.
    struct Case {
        const char* name;
        QByteArray onDisk;  // "-": no file
        HistoryChange change;
        QByteArray expected;
    } cases[] = {
        {"another copy's entries stay", "/a.jpg\r\n/b.jpg\r\n", {HistoryChange::Add, added},
         "/a.jpg\r\n/b.jpg\r\n" + added.toUtf8() + "\r\n"},
        {"a repeated entry moves to the end", "/a.jpg\r\n" + added.toUtf8() + "\r\n/b.jpg\r\n", {HistoryChange::Add, added},
         "/a.jpg\r\n/b.jpg\r\n" + added.toUtf8() + "\r\n"},
        {"foreign bytes are kept", "\xEF\xBB\xBF" + latin1 + "\r\n\xFF\xFE\xE9\r\n", {HistoryChange::Add, added},
         "\xEF\xBB\xBF" + latin1 + "\r\n\xFF\xFE\xE9\r\n" + added.toUtf8() + "\r\n"},
        {"a Latin-1 name finds its file", latin1 + "\r\n/gone.jpg\r\n", {HistoryChange::RemoveAbsent, {}}, latin1 + "\r\n"},
        {"UTF-16 with a lone surrogate", QByteArray("\xFF\xFE" "a\x00\x00\xD8\r\x00\n\x00", 10),
         {HistoryChange::Add, "/b"}, QByteArray("\xFF\xFE" "a\x00\x00\xD8\r\x00\n\x00/\x00" "b\x00\r\x00\n\x00", 18)},
        {"clear keeps the mark", "\xEF\xBB\xBF/a.jpg\r\n", {HistoryChange::Clear, {}}, "\xEF\xBB\xBF"},
        {"no file yet", "-", {HistoryChange::Add, added}, added.toUtf8() + "\r\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.onDisk != "-") {
            ASSERT_TRUE(Write(path, c.onDisk));
        }
        const HistoryPlace place{path, path, HistoryWrite::Replace};
        // The window's list is empty here, so the result comes from the disk and the change alone.
        // IsRegularFile is what RemoveAbsent asks whether an entry's file still exists.
        const HistoryList saved = SaveHistoryChange(place, c.change, HistoryList(), IsRegularFile);
        EXPECT_EQ(Read(path), c.expected) << c.name;
        // The list returned must match what a fresh read of the file would give, as the caller
        // goes on with it.
        EXPECT_EQ(saved.Entries(), DecodeHistory(c.expected).Entries()) << c.name;
    }
    // The lock leaves no file: history.log is the only one there.
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"history.log"});
    ::unlink(latin1.constData());  // Qt could not name it to clean up
}

// A save never drops an entry the window shows, unless this window's own
// user removed it: a file deleted or emptied meanwhile gets the whole list
// back, and what another copy added stays.
TEST(HistoryFile, ASaveKeepsEveryEntryTheWindowShows) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    // A real file, so that IsRegularFile finds it and RemoveAbsent has an entry to keep.
    const QString present = dir.filePath("present.jpg");
    ASSERT_TRUE(Write(present, "x"));
    auto shown = [](const QStringList& entries) { return HistoryList::Of(entries); };
    // The result joins the disk's entries with those shown. With /a /b /x on disk and /a /b /c
    // shown, adding /c gives /a /b /x /c. Adding an entry that is there moves it to the end, so /a
    // /b becomes /b /c /a, with the /c that only the window had put back. Entries shown twice stay
    // twice. Clear is the exception: it also takes /x, which the window never showed.
    struct Case {
        const char* name;
        QByteArray onDisk;  // "-": no file
        HistoryList shown;  // what the window shows, its change made
        HistoryChange change;
        QStringList expected;
    } cases[] = {
        {"deleted meanwhile", "-", shown({"/a", "/b", "/c"}), {HistoryChange::Add, "/c"}, {"/a", "/b", "/c"}},
        {"emptied meanwhile", "", shown({"/a", "/b", "/c"}), {HistoryChange::Add, "/c"}, {"/a", "/b", "/c"}},
        {"another copy's entry stays", "/a\r\n/b\r\n/x\r\n", shown({"/a", "/b", "/c"}), {HistoryChange::Add, "/c"},
         {"/a", "/b", "/x", "/c"}},
        {"the duplicate rule", "/a\r\n/b\r\n", shown({"/b", "/c", "/a"}), {HistoryChange::Add, "/a"},
         {"/b", "/c", "/a"}},
        {"duplicates read from the file stay", "-", shown({"/a", "/a"}), {HistoryChange::Add, "/b"}, {"/a", "/a", "/b"}},
        {"cleared by this window", "/a\r\n/x\r\n", shown({}), {HistoryChange::Clear, {}}, {}},
        {"absent ones removed by this window", "-", shown({present}), {HistoryChange::RemoveAbsent, {}}, {present}},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.onDisk != "-") {
            ASSERT_TRUE(Write(path, c.onDisk));
        }
        const HistoryList saved =
            SaveHistoryChange({path, path, HistoryWrite::Replace}, c.change, c.shown, IsRegularFile);
        EXPECT_EQ(saved.Entries(), c.expected) << c.name;
        EXPECT_EQ(ReadHistoryFile(path).Entries(), c.expected) << c.name;
    }
    // An entry that is not UTF-8 comes back with its own bytes.
    QFile::remove(path);
    // The list is decoded from bytes, not made from text, and so still knows the byte E9 that text
    // alone could not give back.
    HistoryList latin1 = DecodeHistory("/caf\xE9.jpg\r\n");
    // There is no file on disk at this point, so the first entry can come from nowhere but the
    // list shown. That list has the change already made, hence the "/b" appended before it is
    // handed over.
    SaveHistoryChange({path, path, HistoryWrite::Replace}, {HistoryChange::Add, "/b"},
                      [&] {
                          latin1.Append("/b");
                          return latin1;
                      }(),
                      IsRegularFile);
    EXPECT_EQ(Read(path), QByteArray("/caf\xE9.jpg\r\n/b\r\n"));
}

// The two running copies still take turns, by a lock on the folder that
// leaves no file behind; a save clears what killed saves and the lock file
// of earlier versions left there, and never a file of the user's.
TEST(HistoryFile, TheLockLeavesNoFileAndStillExcludes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    // A temporary file of a save has a leading dot, the name of the file, a number and six letters
    // or digits.
    const char* leftovers[] = {"history.log.lock", ".history.log.kelvaro-save-4242-AbC123",
                               ".history.log.kelvaro-save-1-zz09Zz"};
    // Near misses of that pattern: other endings, five characters in place of six, or no leading
    // dot. They may belong to the user and must stay.
    const char* kept[] = {".history.log.backup", ".history.log.2024v1", ".history.log.AbC123",
                          ".history.log.keep", ".history.log.kelvaro-save-1-AbC12", "history.log.kelvaro-save-1-AbC123"};
    for (const char* name : leftovers)
        ASSERT_TRUE(Write(dir.filePath(name), "x"));
    for (const char* name : kept)
        ASSERT_TRUE(Write(dir.filePath(name), "x"));
    const HistoryPlace place{path, path, HistoryWrite::Replace};
    SaveHistoryChange(place, {HistoryChange::Add, "/a"}, HistoryList(), IsRegularFile);
    QStringList expected{"history.log"};
    for (const char* name : kept)
        expected.append(name);
    // Both lists are sorted by the same rule before they are compared, since the order in which a
    // folder is listed may differ from it.
    expected.sort();
    QStringList there = FilesIn(dir.path());
    there.sort();
    EXPECT_EQ(there, expected);

    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // The parent plays the other copy: it locks the folder itself, not a file in it, just as a
    // save does.
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);  // another copy is saving
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A flock lock belongs to the open folder, which a forked child shares. The child therefore
    // closes the descriptor it inherited, which does not release the lock, since the parent still
    // has it open.
    if (child == 0) {
        ::close(folder);
        SaveHistoryChange(place, {HistoryChange::Add, "/b"}, HistoryList(), IsRegularFile);
        ::_exit(0);
    }
    ::usleep(300000);
    int status = 0;
    // With WNOHANG, 0 means that the child is still running 0.3 seconds later, so it is waiting
    // for the lock. The file must not have changed either.
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "saved while the other copy held the lock";
    EXPECT_EQ(Read(path), QByteArray("/a\r\n"));
    ::flock(folder, LOCK_UN);
    ::close(folder);
    // Once the lock is released the child can finish, and this call waits until it has.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's own list was empty, so the /a in front of /b shows that it read the file as it
    // is on disk.
    EXPECT_EQ(Read(path), QByteArray("/a\r\n/b\r\n"));
}

// A history.log that may not be written is not replaced, whoever runs the
// program: the save fails with the words of a failed save and the file keeps its bytes
// and its mode.
TEST(HistoryFile, AWriteProtectedHistoryIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    for (const HistoryWrite how : {HistoryWrite::Replace, HistoryWrite::InPlace}) {
        // The round before left the file without write permission, and opening it again for
        // writing could fail, so it is deleted first.
        QFile::remove(path);
        ASSERT_TRUE(Write(path, "/old\r\n"));
        // Mode 0444 takes the right to write from everyone. The folder stays writable, so a
        // replacement by rename would be possible, and this is the very thing the save must not
        // do.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        try {
            SaveHistoryChange({path, path, how}, {HistoryChange::Add, "/new"}, HistoryList(), IsRegularFile);
            ADD_FAILURE() << "a write-protected history was written";
        } catch (const KelvaroError& e) {
            EXPECT_TRUE(e.message().startsWith("Cannot create file \"" + path + "\".")) << e.what();
        }
        EXPECT_EQ(Read(path), QByteArray("/old\r\n"));
        struct stat s {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &s), 0);
        // The mask leaves out the bits for the file type, so only the permission bits are
        // compared. A file put in place of the old one would most likely have other permissions.
        EXPECT_EQ(s.st_mode & 07777, 0444u);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{"history.log"});
        EXPECT_FALSE(PathIsWritable(path));
    }
}

// Rewritten in place, a save that cannot be completed (the file may not
// grow, the disk fills, the sync fails) leaves exactly the old bytes and
// length.
TEST(HistoryFile, AFailedRewriteInPlacePutsTheOldBytesBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    const QByteArray old = "\xEF\xBB\xBF/home/ann/one.jpg\r\n/home/ann/two.jpg\r\n";
    // The longer list needs over 11000 bytes and the shorter one 7, against 41 in the old file.
    // One makes the file grow and the other makes it shrink, so a restored file must get back its
    // length as well as its bytes.
    QStringList longer, shorter{"/x"};
    for (int i = 0; i < 200; ++i)
        longer << "/home/ann/Pictures/a rather long folder name/photo " + QString::number(i) + ".jpg";
    struct Case {
        FileStep step;
        QStringList entries;
    } cases[] = {{FileStep::Reserve, longer}, {FileStep::Write, longer}, {FileStep::Sync, longer},
                 {FileStep::Write, shorter}, {FileStep::Sync, shorter}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Write(path, old));
        // Rewriting in place has no second file to fall back on: bytes may already have been
        // overwritten when the failure comes, and the writer has to put them back itself.
        FailNextReplaceAt(c.step, ENOSPC);
        EXPECT_THROW(WriteHistoryFile(path, c.entries, HistoryEncoding::Utf8WithMark, HistoryWrite::InPlace),
                     KelvaroError)
            << int(c.step);
        EXPECT_EQ(Read(path), old) << int(c.step);
    }
    FailNextReplaceAt(FileStep::Create, 0);

    // A real limit on the file's size, in a child process.
    ASSERT_TRUE(Write(path, old));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the soft limit is lowered. The old 41 bytes fit within 1024, so they can be put
        // back although the longer list cannot be written.
        const rlimit limit{1024, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteHistoryFile(path, longer, HistoryEncoding::Utf8WithMark, HistoryWrite::InPlace);
        } catch (const KelvaroError& e) {
            ::_exit(e.message().contains("File too large") ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The signal for files that grow too large is not ignored by this test. A child ended by it
    // would fail here, as WIFEXITED holds only for a process that ended by itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(path), old);
}

// Killed at any step of any save, a child process leaves a history.log that
// reads as the old entries or the new, whatever its encoding, whether its
// last line ended, and whether the new list is longer or shorter.
TEST(HistoryFile, AKilledSaveLeavesTheOldEntriesOrTheNew) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.log");
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << "/home/ann/Pictures/a rather long folder name/photo " + QString::number(i) + ".jpg";
    // A missing last break matters because an entry added after it must not run on from the old
    // last line. The UTF-16 case does the same with two-byte units.
    struct Old {
        const char* name;
        QByteArray bytes;
    } olds[] = {
        {"UTF-8 with its last break", "/home/ann/one.jpg\r\n/home/ann/two.jpg\r\n"},
        {"UTF-8 without a last break", "\xEF\xBB\xBF/home/ann/one.jpg\r\n/home/ann/two.jpg"},
        {"UTF-16 without a last break", "\xFF\xFE" + Utf16(QStringLiteral("/home/ann/one.jpg\r\n/two"), true)},
        {"empty", QByteArray()},
    };
    // The two ways of writing pass through different steps: a replacement ends with Rename, while
    // a rewrite in place has Reserve, Mark, Halfway and Truncate of its own.
    const struct {
        HistoryWrite how;
        std::vector<FileStep> steps;
    } writers[] = {
        {HistoryWrite::Replace, {FileStep::Create, FileStep::Write, FileStep::Sync, FileStep::Close, FileStep::Rename}},
        {HistoryWrite::InPlace,
         {FileStep::Reserve, FileStep::Mark, FileStep::Write, FileStep::Halfway, FileStep::Truncate, FileStep::Sync}},
    };
    // Each way of writing is tried with each old file, three new lists and each of its steps. That
    // is 4 x 3 x 5 = 60 children for Replace and 3 x 3 x 6 = 54 in place, where the empty file is
    // left out.
    for (const auto& writer : writers)
        for (const Old& old : olds)
            for (const QStringList& added : {QStringList{"/new.jpg"}, many, QStringList()})
                for (const FileStep step : writer.steps) {
                    if (writer.how == HistoryWrite::InPlace && old.bytes.isEmpty())
                        continue;  // in place needs a file to rewrite
                    ASSERT_TRUE(Write(path, old.bytes));
                    const QStringList before = DecodeHistory(old.bytes).Entries();
                    // The new list starts from the decoded old bytes, so it keeps their encoding,
                    // and an empty list of additions stands for a list that was cleared.
                    HistoryList after = DecodeHistory(old.bytes);
                    if (added.isEmpty())
                        after = HistoryList(after.Encoding());  // cleared: shorter
                    for (const QString& p : added)
                        after.Append(p);
                    const QStringList expected = after.Entries();
                    // The pipe tells the parent when the child has reached the step, so the kill
                    // comes at that point and does not depend on timing.
                    int ready[2];
                    ASSERT_EQ(::pipe(ready), 0);
                    const pid_t child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        // Set after the fork, so this holds in the child alone. At the step it
                        // sends one byte and then pauses until it is killed, which leaves the file
                        // as it was at that moment.
                        WhenWriterReaches(step, [&] {
                            const char byte = 'k';
                            (void)!::write(ready[1], &byte, 1);
                            ::pause();
                        });
                        WriteHistoryFile(path, after, writer.how);
                        ::_exit(3);  // never reached the step
                    }
                    ::close(ready[1]);
                    char byte = 0;
                    // The parent has closed its own writing end. If the child ends without
                    // reaching the step, no writer is left and read returns 0, where it would
                    // otherwise wait forever.
                    const bool reached = ::read(ready[0], &byte, 1) == 1;
                    ::close(ready[0]);
                    ::kill(child, SIGKILL);
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    // This guards the test itself: a child that finished its save before the kill
                    // would prove nothing about the step.
                    ASSERT_TRUE(reached && WIFSIGNALED(status))
                        << old.name << ": the save did not reach step " << int(step) << ", status " << status;
                    const QStringList read = ReadHistoryFile(path).Entries();
                    // Either list is right, since the kill may come before or after the point
                    // where the new one counts. A mixture, a cut entry or an empty list in place
                    // of a full one is a failure.
                    EXPECT_TRUE(read == before || read == expected)
                        << old.name << ", " << added.size() << " added, killed before step " << int(step) << " of "
                        << (writer.how == HistoryWrite::InPlace ? "in place" : "replace") << ": "
                        << read.join('|').toStdString();
                    // The next save starts from what it reads and completes.
                    WriteHistoryFile(path, after, writer.how);
                    EXPECT_EQ(ReadHistoryFile(path).Entries(), expected);
                    // Comparing the bytes as well shows that nothing the killed save left in the
                    // file is still there after the next one.
                    EXPECT_EQ(Read(path), after.Encode());
                }
}
