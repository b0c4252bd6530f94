#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "ColorCount.h"
#include "Error.h"
#include "PhotoFiles.h"
#include "Files.h"
#include "PhotoLoader.h"

using namespace photofiles;

namespace {

class PhotoLoaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Put(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(Write(path, bytes)) << path.toStdString();
        return path;
    }
    // The message of the error that loading the file throws, or "" if none.
    static QString LoadError(const QString& path) {
        try {
            LoadPhoto(path);
        } catch (const KelvaroError& e) {
            return e.message();
        }
        return QString();
    }
};

QImage Checker(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x + y) % 2 ? 0xFFFF8000u : 0xFF0040FFu);
    return image;
}

}  // namespace

TEST_F(PhotoLoaderTest, LosslessFormatsGiveTheExactPixelsAsArgb32) {
    const QImage checker = Checker(5, 3);
    for (const char* format : {"png", "bmp", "tiff", "webp"}) {
        const QByteArray bytes = Encode(checker, format, std::string(format) == "webp" ? 100 : -1);
        ASSERT_FALSE(bytes.isEmpty()) << format << " cannot be written here";
        const QImage image = LoadPhoto(Put(QStringLiteral("checker.") + format, bytes));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32) << format;
        ASSERT_EQ(image.size(), QSize(5, 3)) << format;
        // WebP is lossy even at quality 100 in some versions.
        if (std::string(format) != "webp") {
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(image.pixel(x, y), checker.pixel(x, y)) << format << " at " << x << "," << y;
        }
    }
}

TEST_F(PhotoLoaderTest, GifAndJpegLoad) {
    const QImage gif = LoadPhoto(Put("tiny.gif", TinyGif()));
    ASSERT_EQ(gif.size(), QSize(2, 1));
    EXPECT_EQ(gif.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(gif.pixel(1, 0), 0xFF0000FFu);

    QImage grey(40, 30, QImage::Format_ARGB32);
    grey.fill(0xFF808080u);
    const QImage jpeg = LoadPhoto(Put("grey.jpg", Encode(grey, "jpg", 95)));
    ASSERT_EQ(jpeg.size(), QSize(40, 30));
    EXPECT_EQ(jpeg.format(), QImage::Format_ARGB32);
    EXPECT_NEAR(qRed(jpeg.pixel(20, 15)), 128, 2);
}

TEST_F(PhotoLoaderTest, TransparentPixelKeepsItsColour) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00FF8000u);
    image.setPixel(1, 0, 0x80102030u);
    const QImage loaded = LoadPhoto(Put("alpha.png", Encode(image, "png")));
    EXPECT_EQ(loaded.pixel(0, 0), 0x00FF8000u);
    EXPECT_EQ(loaded.pixel(1, 0), 0x80102030u);
}

TEST_F(PhotoLoaderTest, ExifOrientationIsApplied) {
    // Left half red, right half blue; turned a quarter clockwise, red is on top.
    QImage image(32, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, x < 16 ? 0xFFFF0000u : 0xFF0000FFu);
    const QImage loaded = LoadPhoto(Put("turned.jpg", WithExifOrientation(Encode(image, "jpg", 95), 6)));
    ASSERT_EQ(loaded.size(), QSize(16, 32));
    EXPECT_GT(qRed(loaded.pixel(8, 4)), 200);
    EXPECT_LT(qBlue(loaded.pixel(8, 4)), 60);
    EXPECT_GT(qBlue(loaded.pixel(8, 28)), 200);
    EXPECT_LT(qRed(loaded.pixel(8, 28)), 60);
}

TEST_F(PhotoLoaderTest, BadFilesGiveAnErrorNamingTheFile) {
    const QByteArray jpeg = Encode(Noise(64, 64), "jpg", 90);
    const QByteArray png = Encode(Noise(64, 64), "png");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;  // a word the message must hold
    };
    const std::vector<Case> cases = {
        {"zero bytes.jpg", QByteArray(), "empty"},
        {"text.jpg", QByteArray("This is not a photo.\n"), "not a picture"},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), "truncated"},
        {"truncated header.jpg", jpeg.left(20), "truncated"},
        {"broken crc.png", WithBrokenIdatCrc(png), "damaged (libpng error: IDAT: CRC error)"},
        {"truncated.png", png.left(png.size() / 2), "truncated"},
        {"huge.png", HugePngHeader(60000, 60000), "too large"},
        {"huge.bmp", HugeBmpHeader(60000, 60000), "truncated"},
    };
    for (const Case& c : cases) {
        const QString path = Put(QString::fromUtf8(c.name), c.bytes);
        const QString message = LoadError(path);
        EXPECT_TRUE(message.contains(path)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << c.name << ": " << message.toStdString();
    }
    EXPECT_TRUE(LoadError(dir.filePath("missing.jpg")).contains("does not exist"));
    EXPECT_TRUE(LoadError(dir.path()).contains("folder"));
    // Refused before they are opened: a pipe would block, a device never end.
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        const QString message = LoadError(path);
        EXPECT_TRUE(message.contains(path) && message.contains("not a regular file")) << message.toStdString();
    }
}

// A file larger than any photo can be is refused by its size, unread: a
// sparse file that starts as a JPEG and says it holds a byte more than the
// limit.
TEST_F(PhotoLoaderTest, AFileLargerThanAnyPhotoIsRefusedUnread) {
    const QString path = Put("endless.jpg", Encode(Noise(16, 16), "jpg", 90));
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(MaxPhotoFileBytes + 1)), 0);
    const QString message = LoadError(path);
    EXPECT_EQ(message, QStringLiteral("Cannot load \"%1\": it holds more than %2 MiB.")
                           .arg(path)
                           .arg(qint64(MaxPhotoFileBytes >> 20)));
}

// A file that no reader knows by its first bytes is refused before the rest
// is read, so one of /proc that gives without end is refused at once; a
// photo named as what it is not is still read.
TEST_F(PhotoLoaderTest, WhatNoReaderKnowsIsRefusedUnread) {
    for (const QString& path : {QStringLiteral("/proc/self/pagemap"), Put("notes.dat", QByteArray(100000, 'x'))})
        EXPECT_EQ(LoadError(path),
                  QStringLiteral("Cannot load \"%1\": the file is not a picture in a format this program can read.").arg(path));
    // The check has seen only the head: the rest of an endless file was never asked for.
    std::unique_ptr<HugePageBuffer> buffer;
    std::size_t size = 0, seen = 0;
    QString reason;
    EXPECT_FALSE(ReadRegularFile(QStringLiteral("/proc/self/pagemap"), buffer, size, reason, MaxPhotoFileBytes,
                                 [&](const char*, std::size_t n) {
                                     seen = n;
                                     return QStringLiteral("refused");
                                 }));
    EXPECT_EQ(reason, QStringLiteral("refused"));
    EXPECT_EQ(seen, std::size_t(65536));
    const QString misnamed = Put("really-a-png.jpg", Encode(Noise(16, 16), "png"));
    EXPECT_EQ(DecodePhoto(misnamed).pixels.size(), QSize(16, 16));
}

// Files the fuzzer found a fault with are refused by name, and under the
// sanitizers without a report (each is named after what it holds).
TEST_F(PhotoLoaderTest, DamagedFilesFoundByFuzzingAreRefused) {
    const QDir damaged(QStringLiteral(KELVARO_TEST_DATA "/damaged"));
    const QStringList names = damaged.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QString path = damaged.filePath(name);
        EXPECT_TRUE(LoadError(path).startsWith(QStringLiteral("Cannot load \"%1\": ").arg(path))) << name.toStdString();
    }
}

// A BMP or GIF whose data ends before its picture's last row is truncated,
// wherever it is cut, as a PNG or JPEG is; cut only past its picture (an
// RLE's end codes, a GIF's trailer) it opens whole.
TEST_F(PhotoLoaderTest, BmpAndGifCutShortAreTruncated) {
    QImage indexed(37, 23, QImage::Format_Indexed8);
    indexed.setColorCount(16);
    for (int i = 0; i < 16; ++i)
        indexed.setColor(i, qRgb(i * 16, 255 - i * 13, (i * 71) % 256));
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            indexed.setPixel(x, y, uint((x / 4 + y) % 16));
    const struct {
        const char* name;
        QByteArray bytes;
        QImage picture;
        std::vector<qsizetype> whole;  // how many bytes cut off that leave it whole
    } cases[] = {
        {"24-bit.bmp", Encode(Noise(37, 23), "bmp"), Noise(37, 23), {0}},
        {"8-bit.bmp", Encode(indexed, "bmp"), indexed, {0}},
        {"1-bit.bmp", Encode(indexed.convertToFormat(QImage::Format_Mono), "bmp"),
         indexed.convertToFormat(QImage::Format_Mono), {0}},
        {"rle8.bmp", Rle8Bmp(indexed), indexed, {0, 2, 4}},
        {"picture.gif", Gif(indexed), indexed, {0, 1}},
    };
    for (const auto& c : cases) {
        const qsizetype size = c.bytes.size();
        ASSERT_GT(size, 100) << c.name;
        for (const qsizetype off : c.whole) {
            const QImage loaded = LoadPhoto(Put(c.name, c.bytes.left(size - off)));
            ASSERT_EQ(loaded.size(), QSize(37, 23)) << c.name << " less " << off;
            const QImage expected = c.picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(loaded.pixel(x, y), expected.pixel(x, y)) << c.name << " less " << off << " at " << x << "," << y;
        }
        const qsizetype last = c.whole.back() + 1;
        for (const qsizetype keep : {size / 4, size / 2, size * 3 / 4, size - 5, size - last}) {
            const QString path = Put(QStringLiteral("cut-") + c.name, c.bytes.left(keep));
            EXPECT_EQ(LoadError(path), QStringLiteral("Cannot load \"%1\": the file is truncated: its picture data ends early.").arg(path))
                << c.name << " cut at " << keep << " of " << size;
        }
    }
}

// A complete file whose scan data holds a stray marker is damaged, not truncated.
TEST_F(PhotoLoaderTest, AStrayMarkerIsNotATruncation) {
    const QByteArray jpeg = Encode(Noise(64, 64), "jpg", 90);
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const qsizetype middle = scan + (jpeg.size() - scan) / 2;
    // An APP5 marker whose length runs far past the end of the file.
    QByteArray stray = jpeg;
    stray.insert(middle, QByteArray("\xFF\xE5\xFF\xFF", 4));
    EXPECT_TRUE(JpegLooksComplete(stray));
    EXPECT_FALSE(JpegLooksComplete(stray.left(middle + 4)));
    const QString message = LoadError(Put("stray.jpg", stray));
    EXPECT_FALSE(message.contains("truncated")) << message.toStdString();
    EXPECT_TRUE(message.isEmpty() || message.contains("damaged")) << message.toStdString();
}

TEST(JpegLooksComplete, FindsTheEndOfTheData) {
    const QByteArray jpeg = Encode(Noise(48, 48), "jpg", 80);
    EXPECT_TRUE(JpegLooksComplete(jpeg));
    EXPECT_TRUE(JpegLooksComplete(jpeg + QByteArray("trailing bytes")));
    EXPECT_TRUE(JpegLooksComplete(WithExifOrientation(jpeg, 3)));
    for (qsizetype cut : {qsizetype(3), qsizetype(100), jpeg.size() / 2, jpeg.size() - 2})
        EXPECT_FALSE(JpegLooksComplete(jpeg.left(cut))) << "cut at " << cut;
    EXPECT_TRUE(JpegLooksComplete(QByteArray("not a jpeg at all")));
}

TEST_F(PhotoLoaderTest, TwoHundredMegapixelPhotoLoads) {
    QImage big(20000, 10000, QImage::Format_RGB32);
    big.fill(0xFF3070B0u);
    const QString path = Put("big.jpg", Encode(big, "jpg", 50));
    big = QImage();
    const QImage loaded = LoadPhoto(path);
    ASSERT_EQ(loaded.size(), QSize(20000, 10000));
    const CellCounts counts = CountCells(ViewOf(loaded), 10);
    EXPECT_EQ(counts.total, 200000000u);
    EXPECT_EQ(counts.perCell[CellIndex(loaded.pixel(9999, 4999), 10)], 200000000u);
}
