/*
 * Checks the way from a folder to a colour under the cursor: listing photos by name, choosing the
 * next index, fitting the photo into a view and reading the pixel there. The listing tests create
 * empty files in a temporary folder, since only names count for them. The later tests work on
 * plain numbers and a small pixel array, and the readout test relies on the same fit arithmetic
 * that the mapper test pins down.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FolderImages.h"
#include "QtPrinters.h"
#include "ImageFitMapper.h"
#include "Navigation.h"
#include "PixelReadout.h"

namespace {

// A failed ASSERT returns from this helper only; the test that called it is marked as failed but
// runs on.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(FolderOf, PartBeforeTheLastSeparator) {
    EXPECT_EQ(FolderOf("/home/ann/Pics/a.jpg"), "/home/ann/Pics");
    // A photo in the root folder gives an empty string, the same as a name without a separator.
    EXPECT_EQ(FolderOf("/a.jpg"), "");
    EXPECT_EQ(FolderOf("a.jpg"), "");
    EXPECT_EQ(FolderOf("/x/y/"), "/x/y");
    EXPECT_EQ(FolderOf(""), "");
}

TEST(IsListedPhotoName, ExtensionsInAnyLetterCase) {
    for (const char* yes : {"a.jpg", "b.JPEG", "k.Bmp", "d.png", "e.GIF", "f.jPeG", ".jpg", "x.y.png"})
        EXPECT_TRUE(IsListedPhotoName(yes)) << yes;
    for (const char* no : {"f.tif", "g.jpe", "a.jpg.txt", "jpg", "jpeg", "a.webp", "", "a.jp g"})
        EXPECT_FALSE(IsListedPhotoName(no)) << no;
}

TEST(ListFolderImages, PlainVisiblePhotosOrderedIgnoringCase) {
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.JPEG", "k.Bmp", "d.png", "e.GIF", "f.tif", "g.jpe", ".i.jpg", ".jpg",
                             "jpg", "Z.png", "c d é.PNG", "B.jpg", "notes.jpg.txt"})
        Touch(dir.filePath(name));
    // A folder stays out of the list even with a photo's ending. So do the hidden files .i.jpg and
    // .jpg, although IsListedPhotoName accepts the name ".jpg".
    ASSERT_TRUE(QDir(dir.path()).mkdir("h.jpg"));
    // The old entry must be gone afterwards: listing replaces the content of the list and does not
    // append to it.
    QStringList list{"stale entry"};
    const qsizetype count = ListFolderImages(dir.path(), list);
    const QString p = dir.path() + "/";
    // Without regard to case, "b.JPEG" comes before "B.jpg" because e sorts before p; the capital
    // decides nothing.
    const QStringList expected = {p + "a.jpg", p + "b.JPEG", p + "B.jpg", p + "c d é.PNG", p + "d.png",
                                  p + "e.GIF", p + "k.Bmp", p + "Z.png"};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(count, expected.size());
}

// With every format browsed, the other endings the program reads join the
// list, in the same order; the five described ones are all there is at start.
TEST(ListFolderImages, EveryPhotoFormatWhenAsked) {
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.HEIC", "c.avif", "D.jxl", "e.tif", "f.TIFF", "g.webp", "h.NEF", "i.dng",
                             "j.cr3", "k.RAF", "l.txt", "m.heic.txt", "n.png"})
        Touch(dir.filePath(name));
    const QString p = dir.path() + "/";
    QStringList list;
    ListFolderImages(dir.path(), list);
    EXPECT_EQ(list, (QStringList{p + "a.jpg", p + "n.png"}));
    // Of the 14 files only l.txt and m.heic.txt are left out, since the last ending alone decides.
    EXPECT_EQ(ListFolderImages(dir.path(), list, PhotoNames::Every), 12);
    EXPECT_EQ(list, (QStringList{p + "a.jpg", p + "b.HEIC", p + "c.avif", p + "D.jxl", p + "e.tif", p + "f.TIFF",
                                 p + "g.webp", p + "h.NEF", p + "i.dng", p + "j.cr3", p + "k.RAF", p + "n.png"}));
    EXPECT_TRUE(IsRawName("x.Arw") && IsRawName("x.RW2") && !IsRawName("x.raw.jpg"));
}

// The open dialog's filters: the photos of every format read, one family a
// filter, all files last; every name the photos filter takes is one that
// browsing every format lists, and the reverse.
TEST(PhotoFileFilters, EveryFormatReadAndEveryFile) {
    const QStringList filters = PhotoFileFilters();
    ASSERT_GE(filters.size(), 4);
    EXPECT_TRUE(filters.first().startsWith("Photos ("));
    EXPECT_EQ(filters.last(), AllFilesFilter);
    auto patternsOf = [](const QString& filter) {
        // Takes the text after the opening bracket, drops the closing one and splits at the
        // spaces: "JPEG (*.jpg *.JPG)" gives "*.jpg" and "*.JPG".
        return filter.section('(', 1).chopped(1).split(' ');
    };
    QStringList families;
    // Leaves out the first filter, which joins the families, and the last, which takes all files.
    for (const QString& f : filters.mid(1, filters.size() - 2))
        families += patternsOf(f);
    QStringList photos = patternsOf(filters.first());
    photos.sort();
    families.sort();
    // Both lists are sorted and keep their duplicates, so a pattern that stands in two families
    // but once in the photos filter fails here.
    EXPECT_EQ(photos, families);
    for (const QString& pattern : photos) {
        // Replacing the star with a letter turns the pattern into a file name: "*.jpg" becomes
        // "a.jpg".
        EXPECT_TRUE(IsListedPhotoName("a" + pattern.mid(1), PhotoNames::Every)) << pattern.toStdString();
        EXPECT_TRUE(photos.contains(pattern.toLower()) && photos.contains(pattern.toUpper())) << pattern.toStdString();
    }
    for (const QString& ending : MoreEndings + RawEndings + QStringList{".JPG", ".JPEG", ".PNG", ".BMP", ".GIF"})
        EXPECT_TRUE(photos.contains("*" + ending)) << ending.toStdString();
    EXPECT_TRUE(filters.contains("JPEG (*.jpg *.JPG *.jpeg *.JPEG)"));
}

TEST(ListFolderImages, AFolderThatCannotBeListedGivesAnEmptyList) {
    QTemporaryDir dir;
    QStringList list{"old"};
    EXPECT_EQ(ListFolderImages(dir.filePath("gone"), list), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(Navigation, NoWrapAround) {
    using C = NavigationCommand;
    struct Case {
        C command;
        int current;
        int count;
        std::optional<int> target;
    };
    // An index of -1 goes with an empty list, and no command finds a target there. Update gives
    // back the current index, while Previous at the first photo and Next at the last give nothing.
    const Case cases[] = {
        {C::Previous, 0, 5, std::nullopt}, {C::Previous, 3, 5, 2},  {C::Next, 4, 5, std::nullopt},
        {C::Next, 3, 5, 4},                {C::First, 3, 5, 0},     {C::First, -1, 0, std::nullopt},
        {C::Last, 0, 5, 4},                {C::Last, -1, 0, std::nullopt}, {C::Update, 2, 5, 2},
        {C::Update, -1, 0, std::nullopt},  {C::Next, -1, 0, std::nullopt}, {C::Previous, -1, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavigationTarget(c.command, c.current, c.count), c.target)
            << int(c.command) << " at " << c.current << " of " << c.count;
    // Unlike Next, the slide show starts over after the last photo. On an empty list it also
    // answers First, which NavigationTarget turns into no target.
    EXPECT_EQ(SlideShowStep(4, 5), C::First);
    EXPECT_EQ(SlideShowStep(3, 5), C::Next);
    EXPECT_EQ(SlideShowStep(-1, 0), C::First);
    // The fraction of a second is cut off before the change to milliseconds, so anything under one
    // second gives 0.
    EXPECT_EQ(SlideShowInterval(7.9), 7000);
    EXPECT_EQ(SlideShowInterval(0.99), 0);
    EXPECT_EQ(SlideShowInterval(5), 5000);
}

TEST(ImageFitMapper, FitsAndMapsAsTheReadoutExpects) {
    ImageFitMapper fit;
    fit.SetImageSize(4000, 3000);
    fit.FitInto(1187, 670);
    // The view is wider in proportion than the photo, so the height decides: 670 * 4000 / 3000 =
    // 893.3, cut to 893, and (1187 - 893) / 2 = 147 is left at the side.
    EXPECT_EQ(fit.FitWidth, 893);
    EXPECT_EQ(fit.FitHeight, 670);
    EXPECT_EQ(fit.OffsetX, 147);
    EXPECT_EQ(fit.OffsetY, 0);
    int px = 0, py = 0;
    fit.ViewToImage(147, 0, px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    fit.ViewToImage(1039, 669, px, py);
    // The offset goes first, then the scale: (1039 - 147) * 4000 / 893 = 3995.5. The last view
    // column therefore does not reach the last photo column, 3999.
    EXPECT_EQ(px, 3995);
    EXPECT_EQ(py, 2995);
    fit.ViewToImage(146, 10, px, py);
    EXPECT_EQ(px, -4);
    fit.ViewToImage(1040, 300, px, py);
    // One column past the fitted photo maps to 4000, just outside the image. ViewToImage does not
    // clamp, so its caller has to check the range.
    EXPECT_EQ(px, 4000);

    fit.SetImageSize(100, 50);
    fit.FitInto(1187, 670);
    EXPECT_EQ(fit.FitWidth, 1187);
    // Here the width decides: 1187 * 50 / 100 = 593.5, cut to 593, and half of the remaining 77
    // rows is 38.
    EXPECT_EQ(fit.FitHeight, 593);
    EXPECT_EQ(fit.OffsetX, 0);
    EXPECT_EQ(fit.OffsetY, 38);
    fit.ViewToImage(0, 37, px, py);
    EXPECT_EQ(py, 0);  // truncation towards zero
    fit.ViewToImage(0, 631, px, py);
    EXPECT_EQ(py, 50);

    fit.SetImageSize(300, 300);  // equal ratios fit by height
    fit.FitInto(300, 300);
    EXPECT_EQ(fit.FitWidth, 300);
    EXPECT_EQ(fit.OffsetX, 0);
}

TEST(PixelReadout, ReadsInPlaceOrNothingOverTheLetterbox) {
    // 4 x 2 photo, each pixel its own colour.
    std::uint32_t pixels[8];
    for (int i = 0; i < 8; ++i)
        pixels[i] = 0x80000000u | std::uint32_t(i * 0x112233);
    const PixelView photo{reinterpret_cast<const std::uint8_t*>(pixels), 4, 2, 16};
    ImageFitMapper fit;
    // The 4 x 2 photo is fitted to 400 x 200 with 100 rows free above it. View point (399, 299)
    // becomes 399 * 4 / 400 = 3 and 199 * 2 / 200 = 1, which is pixel 1 * 4 + 3 = 7.
    const auto inside = ReadPixelUnder(fit, photo, 400, 400, 399, 299);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->X, 3);
    EXPECT_EQ(inside->Y, 1);
    EXPECT_EQ(inside->Color, pixels[7]);
    EXPECT_TRUE(ReadPixelUnder(fit, photo, 400, 400, 10, 50));    // less than a photo pixel above: row 0
    // Row 0 maps to -100 * 2 / 200 = -1 and is refused, while row 50 above gives -0.5, which
    // truncates to the valid row 0.
    EXPECT_FALSE(ReadPixelUnder(fit, photo, 400, 400, 10, 0));    // a whole photo pixel above
    EXPECT_FALSE(ReadPixelUnder(fit, photo, 400, 400, 10, 300));  // just below it
    EXPECT_FALSE(ReadPixelUnder(fit, PixelView{}, 400, 400, 10, 10));
    EXPECT_EQ(CursorText(3995, 2995), "Cursor: 3995,2995");
    const QString hint = "  Move cursor to interesting color to blink shape on [3D color distribution]";
    EXPECT_EQ(ColorCodeText(0xFFFF8000u), "#FF8000" + hint);
    // The alpha byte does not appear in the code: a colour with alpha 0 is written like an opaque
    // one.
    EXPECT_EQ(ColorCodeText(0x000000FFu), "#0000FF" + hint);
    EXPECT_EQ(ColorCodeText(0xFFFFFFFFu), "#FFFFFF" + hint);
}
