// Files made to hurt: headers that claim more than their data, files cut
// anywhere, damage that makes libraries speak, files larger than any photo.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>

#include <unistd.h>

#include "CliRun.h"
#include "CraftedFiles.h"
#include "DngFiles.h"
#include "Error.h"
#include "JpegFiles.h"
#include "LibraryMessages.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"
#include "QtPrinters.h"
#include "TiffFiles.h"

using namespace craftedfiles;

namespace {

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(KELVARO_TEST_DATA "/formats/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message loading the bytes under that name throws; "" when they load.
QString LoadError(const QString& name, const QByteArray& bytes) {
    try {
        DecodePhotoData(name, bytes);
    } catch (const KelvaroError& e) {
        return e.message();
    }
    return QString();
}

QString GiB(std::uint64_t bytes) { return QString::number(double(bytes) / double(1 << 30), 'f', 1); }

QByteArray SixteenBitPng() {
    QImage image(3, 2, QImage::Format_RGBA64);
    image.fill(QColor::fromRgba64(1000, 30000, 65535, 40000));
    return photofiles::Encode(image, "png");
}

QByteArray TiffOneStrip() {
    using Alpha = tifffiles::Encoding::Alpha;
    return tifffiles::Encode(2, 1, {16, false, false, Alpha::Unassociated, false, false, 8},
                             [](int x, int) -> std::array<quint16, 4> { return {quint16(x), 2, 3, 65535}; });
}

struct Claim {
    const char* name;
    QByteArray bytes;
    int width, height, bits;
};

// A HEIF grid of one 64 x 48 tile (found by fuzzing) whose canvas, the size
// libheif decodes it into, says width x height, whatever its ispe says.
QByteArray GridCanvas(int width, int height) {
    QFile f(QStringLiteral(KELVARO_TEST_DATA "/damaged/grid-canvas-larger-than-its-ispe.heic"));
    QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // idat: its size and type, then the grid's version, flags, rows and columns, then 16-bit sizes.
    const qsizetype at = bytes.indexOf("idat") + 4 + 4;
    if (at < 8 || at + 4 > bytes.size())
        return QByteArray();
    const char size[4] = {char(width >> 8), char(width), char(height >> 8), char(height)};
    bytes.replace(at, 4, size, 4);
    return bytes;
}

// Tiny real files of each format whose headers claim a picture under 512
// megapixels whose decoding would take more than the budget (4 GiB here).
std::vector<Claim> HugeClaims() {
    const QByteArray progressive444 =
        jpegfiles::Encode(jpegfiles::PhotoLike(32, 24), {jpegfiles::Colours::Rgb, 1, 1, true});
    return {
        {"claims.heic", WithIspe(Fixture("ten-bit.heic"), 14441, 27759), 14441, 27759, 10},
        {"claims-grid.heic", GridCanvas(20000, 15000), 20000, 15000, 10},
        {"claims.jxl", WithJxlSize(Fixture("sixteen-bit.jxl"), 20000, 20000), 20000, 20000, 16},
        {"claims.png", WithPngSize(SixteenBitPng(), 20000, 20000), 20000, 20000, 16},
        {"claims.jpg", WithJpegSize(progressive444, 23000, 23000), 23000, 23000, 8},
        {"claims.tif", WithTiffSize(TiffOneStrip(), 20000, 20000), 20000, 20000, 16},
        {"claims.dng",
         WithTiffSize(dngfiles::Make(16, 16, [](int x, int y) { return std::uint16_t(x * 1000 + y); }), 20000, 15000),
         20000, 15000, 16},
    };
}

QRegularExpression Refusal(const QString& path, const Claim& c) {
    return QRegularExpression(QStringLiteral("^Cannot load \"%1\": the picture is too large to decode \\(%2 x %3 pixels at "
                                             "%4 bits would take ([0-9.]+) GiB of memory; at most %5 GiB is given to a "
                                             "picture\\)\\.$")
                                  .arg(QRegularExpression::escape(path))
                                  .arg(c.width)
                                  .arg(c.height)
                                  .arg(c.bits)
                                  .arg(QRegularExpression::escape(GiB(DecodeMemoryBudget()))));
}

}  // namespace

// Each is refused from its header, before its library takes the memory,
// with what it claims and what that would take, by the loader and by the
// tool (exit 1, one line); the JPEG by the grid's fast path too.
TEST(HostileFiles, HugeClaimsAreRefusedBeforeTheirMemoryIsTaken) {
    ASSERT_LE(DecodeMemoryBudget(), std::uint64_t(4) << 30);
    QTemporaryDir dir;
    for (const Claim& c : HugeClaims()) {
        ASSERT_LT(c.bytes.size(), 20000) << c.name;
        ASSERT_LE(std::int64_t(c.width) * c.height, MaxPhotoPixels) << c.name;
        const QString message = LoadError(QString::fromLatin1(c.name), c.bytes);
        const QRegularExpressionMatch match = Refusal(QString::fromLatin1(c.name), c).match(message);
        ASSERT_TRUE(match.hasMatch()) << c.name << ": " << message.toStdString();
        EXPECT_GT(match.captured(1).toDouble(), double(DecodeMemoryBudget()) / double(1 << 30)) << c.name;

        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(photofiles::Write(path, c.bytes));
        for (const char* command : {"info", "grid"}) {
            if (QByteArray(command) == "grid" && !path.endsWith(".jpg"))
                continue;
            const CliRun run = Cli({QString::fromLatin1(command), path});
            EXPECT_EQ(run.exitCode, 1) << c.name << " " << command;
            EXPECT_TRUE(run.err.endsWith('\n') && run.err.count('\n') == 1) << run.err.toStdString();
            EXPECT_TRUE(Refusal(path, c).match(run.err.trimmed().mid(QStringLiteral("kelvaro-cli: ").size())).hasMatch())
                << c.name << " " << command << ": " << run.err.toStdString();
        }
    }
}

// AVIF is refused past libavif's own limit (256 megapixels, under the
// budget: 12-bit 4:4:4 at its limit takes 2.6 GiB) by name.
TEST(HostileFiles, AvifPastItsDecodersLimitIsRefusedByName) {
    EXPECT_EQ(LoadError(QStringLiteral("claims.avif"), WithIspe(Fixture("twelve-bit.avif"), 21000, 21000)),
              QStringLiteral("Cannot load \"claims.avif\": the picture is too large for the AVIF decoder (21000 x 21000 "
                             "pixels; at most 256 megapixels)."));
}

// Claims within the budget are not refused for it: a HEIF that says it is
// 100 megapixels, at 8 and at 10 bits, goes on to its decoder (which
// decodes the little picture the file holds).
TEST(HostileFiles, AHundredMegapixelHeifIsWithinTheBudget) {
    for (const char* file : {"lossy.heic", "ten-bit.heic"}) {
        const Photo photo = DecodePhotoData(QStringLiteral("claims.heic"), WithIspe(Fixture(file), 12000, 8400));
        EXPECT_EQ(photo.pixels.size(), QSize(64, 48)) << file;
    }
}

namespace {

// A small real file of each format, how many of its first bytes are its
// signature (a file cut inside it is not known as a picture at all), and
// how many of its last a cut may take and leave the picture whole.
struct Whole {
    const char* name;
    QByteArray bytes;
    qsizetype signature, tail;
};

QImage Indexed(int width, int height) {
    QImage indexed(width, height, QImage::Format_Indexed8);
    indexed.setColorCount(16);
    for (int i = 0; i < 16; ++i)
        indexed.setColor(i, qRgb(i * 16, 255 - i * 13, (i * 71) % 256));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indexed.setPixel(x, y, uint((x / 3 + y) % 16));
    return indexed;
}

std::vector<Whole> EveryFormat() {
    using Alpha = tifffiles::Encoding::Alpha;
    const QImage noise = photofiles::Noise(24, 16);
    auto samples = [](int x, int y) -> std::array<quint16, 4> {
        return {quint16(x * 2000), quint16(y * 3000), quint16((x + y) * 999), 65535};
    };
    return {
        {"baseline.jpg", jpegfiles::Encode(jpegfiles::PhotoLike(48, 32), {}), 2, 0},
        {"progressive.jpg", jpegfiles::Encode(jpegfiles::PhotoLike(48, 32), {jpegfiles::Colours::Rgb, 2, 2, true}), 2, 0},
        {"photo.png", photofiles::Encode(noise, "png"), 8, 0},
        {"sixteen.png", SixteenBitPng(), 8, 0},
        {"photo.bmp", photofiles::Encode(noise, "bmp"), 2, 0},
        {"photo.gif", photofiles::Gif(Indexed(24, 16)), 6, 1},  // its trailer
        {"lossy.webp", photofiles::Encode(noise, "webp", 90), 12, 0},
        {"lossless.webp", photofiles::Encode(noise, "webp", 100), 12, 0},
        {"strips.tif", tifffiles::Encode(24, 16, {8}, samples), 4, 0},
        {"tiles.tif", tifffiles::Encode(24, 16, {16, false, false, Alpha::None, false, true, 5}, samples), 4, 0},
        {"palette.tif", tifffiles::Encode(24, 16, {8, false, true}, samples), 4, 0},
        {"lossy.heic", Fixture("lossy.heic"), 12, 0},
        {"ten-bit.heic", Fixture("ten-bit.heic"), 12, 0},
        {"lossless.avif", Fixture("lossless.avif"), 12, 0},
        {"twelve-bit.avif", Fixture("twelve-bit.avif"), 12, 0},
        {"lossless.jxl", Fixture("lossless.jxl"), 2, 0},
        {"oriented.jxl", Fixture("oriented.jxl"), 12, 0},
        {"photo.dng", dngfiles::Make(48, 32, [](int x, int y) { return std::uint16_t(x * 900 + y * 50); }), 1, 0},
    };
}

}  // namespace

// A file that ends early is truncated in every format, wherever it is cut
// after its signature: every few bytes through its header, then through
// its data. The same file whole opens.
TEST(HostileFiles, EveryFormatCutShortIsTruncated) {
    for (const Whole& w : EveryFormat()) {
        const QString name = QString::fromLatin1(w.name);
        const qsizetype size = w.bytes.size();
        ASSERT_GT(size, w.signature + 40) << w.name;
        EXPECT_FALSE(DecodePhotoData(name, w.bytes).pixels.isNull()) << w.name;
        std::vector<qsizetype> cuts;
        for (qsizetype keep = w.signature; keep < std::min<qsizetype>(size, 400); keep += 3)
            cuts.push_back(keep);
        for (int k = 1; k < 30; ++k)
            cuts.push_back(400 + (size - w.tail - 400) * k / 30);
        cuts.push_back(size - w.tail - 1);
        const QString truncated = QStringLiteral("Cannot load \"%1\": the file is truncated: its picture data ends early.").arg(name);
        for (const qsizetype keep : cuts) {
            if (keep >= w.signature && keep < size - w.tail) {
                EXPECT_EQ(LoadError(name, w.bytes.left(keep)), truncated) << w.name << " cut at " << keep << " of " << size;
            }
        }
    }
}

namespace {

// Damage each library has its say about when it meets it (libpng, libjpeg
// through Qt's reader, libjxl, dav1d, libtiff, LibRaw), and what the one
// message must then hold.
struct Damaged {
    const char* name;
    QByteArray bytes;
    const char* words;
};

std::vector<Damaged> SpeakingDamage() {
    const QByteArray png = photofiles::Encode(photofiles::Noise(24, 16), "png");
    // Rows of a filter type no PNG has.
    QByteArray ihdr("\0\0\0\x18\0\0\0\x10\x08\x02\0\0\0", 13);
    const QByteArray badFilter = QByteArray("\x89PNG\r\n\x1a\n", 8) + photofiles::PngChunk("IHDR", ihdr) +
                                 photofiles::PngChunk("IDAT", photofiles::Deflated(QByteArray(16 * 73, '\x07'))) +
                                 photofiles::PngChunk("IEND", QByteArray());
    // Huffman tables that count more codes than there can be.
    QByteArray huffman = jpegfiles::Encode(jpegfiles::PhotoLike(48, 32), {});
    const qsizetype dht = huffman.indexOf(QByteArray("\xFF\xC4", 2));
    for (int i = 0; i < 16; ++i)
        huffman[dht + 5 + i] = char(0xFF);
    // The codestream's data past its headers, every byte inverted.
    QByteArray jxl = Fixture("lossless.jxl");
    for (qsizetype i = 40; i < 80; ++i)
        jxl[i] = char(~jxl[i]);
    // The AV1 data's first bytes inverted.
    QByteArray avif = Fixture("lossy.avif");
    const qsizetype mdat = avif.indexOf("mdat");
    for (qsizetype i = mdat + 4; i < mdat + 12; ++i)
        avif[i] = char(~avif[i]);
    // The same AV1 data under HEIF's brands alone: libheif's own AV1 decoder meets it.
    QByteArray av1InHeif = avif;
    for (qsizetype at = av1InHeif.indexOf("avif"); at >= 0 && at < 32; at = av1InHeif.indexOf("avif"))
        av1InHeif.replace(at, 4, "mif1");
    // A DNG whose strip says it is shorter than its picture, so that the
    // data runs out while LibRaw reads it.
    const QByteArray dng = dngfiles::Make(48, 32, [](int x, int) { return std::uint16_t(x * 900); });
    QByteArray shortDng = WithTiffTag(dng, 279, 48 * 32 * 2 - 200);
    shortDng.chop(200);
    // LZW codes of a strip inverted.
    QByteArray lzw = tifffiles::Encode(24, 16, {8, false, false, tifffiles::Encoding::Alpha::None, false, false, 5},
                                       [](int x, int y) -> std::array<quint16, 4> {
                                           return {quint16(x * 9), quint16(y * 13), quint16(x ^ y), 255};
                                       });
    for (qsizetype i = 8; i < 40; ++i)
        lzw[i] = char(~lzw[i]);
    return {
        {"crc.png", photofiles::WithBrokenIdatCrc(png), "damaged (libpng error: IDAT: CRC error)"},
        {"filter.png", badFilter, "damaged (libpng error: bad adaptive filter value)"},
        {"huffman.jpg", huffman, "damaged (Bogus Huffman table definition)"},
        {"damaged.jxl", jxl, "the JPEG XL data is damaged ("},
        {"cut.jxl", Fixture("lossless.jxl").left(300), "truncated"},
        {"damaged.avif", avif, "damaged or not supported"},
        {"av1-in.heic", av1InHeif, "damaged or not supported"},
        {"short.dng", shortDng, "truncated"},
        {"damaged.tif", lzw, "the TIFF data is damaged ("},
    };
}

// Runs the tool over the file: exit 1 and exactly its one line naming the
// file, or exit 0 and nothing on the standard error.
void ExpectOneLineOrNone(const QString& path, const char* words = nullptr) {
    const CliRun run = Cli({QStringLiteral("info"), path});
    if (words == nullptr && run.exitCode == 0) {
        EXPECT_EQ(run.err, QString()) << path.toStdString();
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << path.toStdString() << ": " << run.err.toStdString();
    const QString start = QStringLiteral("kelvaro-cli: Cannot load \"%1\": ").arg(path);
    EXPECT_TRUE(run.err.startsWith(start) && run.err.endsWith(".\n") && run.err.count('\n') == 1)
        << path.toStdString() << ":\n" << run.err.toStdString();
    if (words) {
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(words))) << run.err.toStdString();
    }
}

}  // namespace

// Libraries' own messages never reach the standard error: the tool prints
// its one line for damage each library speaks of, and for every file of a
// set of bit flips of each format, whether it opens or not; what a library
// said names the damage. Loading in the program's own process, as the
// window does, prints nothing either.
TEST(HostileFiles, LibrariesSayNothingOnTheirOwn) {
    QTemporaryDir dir;
    for (const Damaged& d : SpeakingDamage()) {
        const QString path = dir.filePath(QString::fromLatin1(d.name));
        ASSERT_TRUE(photofiles::Write(path, d.bytes));
        ExpectOneLineOrNone(path, d.words);
    }
    unsigned state = 2024;
    for (const Whole& w : EveryFormat()) {
        for (int round = 0; round < 12; ++round) {
            QByteArray flipped = w.bytes;
            for (int k = 0; k < 3; ++k) {
                state = state * 1103515245u + 12345u;
                flipped[qsizetype(state % unsigned(flipped.size()))] ^= char(1 + (state >> 16) % 255);
            }
            const QString path = dir.filePath(QStringLiteral("%1-%2").arg(round).arg(QLatin1String(w.name)));
            ASSERT_TRUE(photofiles::Write(path, flipped));
            ExpectOneLineOrNone(path);
        }
    }
    // In this process: the standard error, taken for the while, stays empty.
    std::fflush(stderr);
    const int real = ::dup(STDERR_FILENO);
    FILE* said = std::tmpfile();
    ASSERT_TRUE(real >= 0 && said);
    ::dup2(::fileno(said), STDERR_FILENO);
    for (const Damaged& d : SpeakingDamage())
        EXPECT_NE(LoadError(QString::fromLatin1(d.name), d.bytes), QString()) << d.name;
    std::fflush(stderr);
    ::dup2(real, STDERR_FILENO);
    ::close(real);
    EXPECT_EQ(std::ftell(said), 0L);
    std::fclose(said);
}

// The grid's fast path holds to the one size limit: a sparse file of 8 GB
// or 2 TB that starts as a JPEG is refused unread, as the full tool refuses it.
TEST(HostileFiles, AFileLargerThanAnyPhotoIsRefusedByTheFastPathToo) {
    QTemporaryDir dir;
    const QByteArray jpeg = jpegfiles::Encode(jpegfiles::PhotoLike(16, 16), {});
    for (const qint64 size : {qint64(8) << 30, qint64(2) << 40}) {
        const QString path = dir.filePath(QStringLiteral("sparse-%1.jpg").arg(size));
        ASSERT_TRUE(photofiles::Write(path, jpeg));
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(size)), 0);
        for (const char* command : {"grid", "info"}) {
            const CliRun run = Cli({QString::fromLatin1(command), path});
            EXPECT_EQ(run.exitCode, 1) << command;
            EXPECT_EQ(run.err, QStringLiteral("kelvaro-cli: Cannot load \"%1\": it holds more than %2 MiB.\n")
                                   .arg(path)
                                   .arg(qint64(MaxPhotoFileBytes >> 20)))
                << command;
            EXPECT_EQ(run.out, QString());
        }
    }
}

// While a decoding thread has the standard error taken, what a library
// prints there and what Qt says on that thread are kept for its message,
// the first said first;
// what Qt says on another thread (the window's, say) still reaches the
// standard error, and so does what is printed once the decoding is over.
TEST(HostileFiles, OnlyTheDecodingThreadsMessagesAreKept) {
    std::fflush(stderr);
    const int real = ::dup(STDERR_FILENO);
    FILE* terminal = std::tmpfile();
    ASSERT_TRUE(real >= 0 && terminal);
    ::dup2(::fileno(terminal), STDERR_FILENO);
    QString first;
    std::thread decoding([&first] {
        const LibraryMessages messages;
        LibraryMessages::TakeStandardError();
        std::fprintf(stderr, "a library's own line\n");
        qWarning("Qt on the decoding thread");
        std::thread([] { qWarning("Qt on another thread"); }).join();
        first = LibraryMessages::First();
    });
    decoding.join();
    std::fprintf(stderr, "after\n");
    std::fflush(stderr);
    ::dup2(real, STDERR_FILENO);
    ::close(real);
    std::rewind(terminal);
    char text[256] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, terminal);
    std::fclose(terminal);
    EXPECT_EQ(QByteArray(text, qsizetype(n)), QByteArray("Qt on another thread\nafter\n"));
    EXPECT_EQ(first, QStringLiteral("a library's own line"));
}
