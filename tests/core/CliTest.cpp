/*
 * Runs the built command-line tool as a separate process and judges it by its exit code, its two
 * output streams and the image files it leaves behind. Test photos are made in a temporary
 * directory, passed to the tool by path, and the results are compared with fixed text, with values
 * computed here, or with a second run that must agree. The exit codes form the contract checked
 * throughout: 0 for success, 1 when a photo, an output or OpenGL fails, 2 for bad arguments. Where
 * several runs write to the same output path, an image has to be read before the next run replaces
 * it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "CliTable.h"
#include "ColorSpace.h"
#include "ColorGrid.h"
#include "IccFiles.h"
#include "JpegFiles.h"
#include "PhotoLoader.h"
#include "PhotoFiles.h"


// A cell number is (r * n + g) * n + b for n steps per channel. With n = 10, full blue is 9 and
// full red is 9 * 100 = 900; with the default of 50 they are 49 and 49 * 2500 = 122500. The share
// counts ten-thousandths, so one pixel of two gives 5000.
TEST(Cli, GridPrintsTheOccupiedCells) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("three.gif");
    ASSERT_TRUE(photofiles::Write(photo, photofiles::TinyGif()));
    const CliRun atTen = Cli({"grid", photo, "--resolution", "10"});
    EXPECT_EQ(atTen.exitCode, 0) << atTen.err.toStdString();
    EXPECT_EQ(atTen.out, "cell,r,g,b,pixels,share\n9,0,0,9,1,5000\n900,9,0,0,1,5000\n");
    const CliRun byDefault = Cli({"grid", photo});
    EXPECT_EQ(byDefault.out, "cell,r,g,b,pixels,share\n49,0,0,49,1,5000\n122500,49,0,0,1,5000\n");
}

// Separates the two kinds of failure: a file that is no photo gives 1 and names the file, a
// command line that makes no sense gives 2 and shows the usage.
TEST(Cli, ErrorsAndHelp) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.jpg");
    ASSERT_TRUE(photofiles::Write(text, "not a photo"));
    const CliRun unreadable = Cli({"grid", text});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.err.contains(text));
    EXPECT_TRUE(unreadable.out.isEmpty());

    // The file named here cannot be read as a photo, which alone would give 1, so getting 2 also
    // shows that the arguments are judged first. 9 and 101 lie one step outside the resolutions
    // from 10 to 100, and --cubes is a switch that takes no value.
    for (const QStringList& bad : {QStringList{}, QStringList{"grid"}, QStringList{"grid", text, "--resolution", "9"},
                                   QStringList{"grid", text, "--resolution", "101"},
                                   QStringList{"grid", text, "--resolution", "fifty"},
                                   QStringList{"grid", text, "--resolution"}, QStringList{"paint", text},
                                   QStringList{"grid", text, "--colour"}, QStringList{"grid", text, "--top", "3"},
                                   QStringList{"render", text, "-o", "x.png", "--cubes=1"}}) {
        const CliRun r = Cli(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage")) << bad.join(' ').toStdString();
    }
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("grid PHOTO"));
    EXPECT_TRUE(help.out.contains("share"));
}

// Help, usage and both parsers are made of one table: each command's
// synopsis names exactly the options it is parsed with, and is what the
// help and the usage show.
TEST(Cli, TheHelpNamesExactlyTheOptionsParsed) {
    const CliRun help = Cli({"--help"});
    // An unknown command makes the tool print its usage on the error stream, while --help prints
    // to standard output.
    const CliRun usage = Cli({"paint"});
    for (const CliCommand& command : CliCommands) {
        const QString synopsis = QString::fromUtf8(command.synopsis.data(), qsizetype(command.synopsis.size()));
        const std::string name(command.name);
        // Joining the synopsis to the first 20 characters of the description checks that the two
        // stand directly after each other in the help, not merely that both occur somewhere.
        EXPECT_TRUE(help.out.contains(synopsis + QString::fromUtf8(command.description.data()).left(20))) << name;
        EXPECT_TRUE(usage.err.contains(synopsis)) << name;
        QStringList named;
        // Breaking at spaces, brackets, parentheses and bars leaves bare words; those that begin
        // with a dash are the options. A synopsis part such as "[--size WxH]" would yield "--size"
        // and "WxH", and the second is passed over.
        for (const QString& word : synopsis.split(QRegularExpression("[\\s\\[\\]()|]+"), Qt::SkipEmptyParts))
            if (word.startsWith('-')) {
                const CliOption* option = FindCliOption(word.toStdString());
                ASSERT_NE(option, nullptr) << name << " " << word.toStdString();
                // The name from the table entry is collected, not the word from the synopsis, so
                // that both lists use the same spelling when they are compared.
                named.append(QString::fromLatin1(option->name.data(), qsizetype(option->name.size())));
            }
        // The synopsis and the table may list options in different orders, so both lists are
        // sorted. Duplicates are kept, which means an option named twice in a synopsis but parsed
        // once fails the comparison.
        named.sort();
        QStringList parsed;
        ForEachCliOption(command, [&](const CliOption& option) {
            parsed.append(QString::fromLatin1(option.name.data(), qsizetype(option.name.size())));
        });
        parsed.sort();
        EXPECT_EQ(named, parsed) << name;
    }
}

// Checks where the colours land, the size of the picture, both ways of writing an option's value,
// and the exit codes for bad arguments and for a missing photo.
TEST(Cli, RenderDrawsTheDistributionToAPng) {
    QTemporaryDir dir;
    // Three upright bands, each 10 columns wide, give red, green and blue 100 pixels each, so the
    // three shapes get equal weight.
    QImage photo(30, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            photo.setPixel(x, y, x < 10 ? 0xFFFF0000u : x < 20 ? 0xFF00FF00u : 0xFF0000FFu);
    const QString in = dir.filePath("primaries.png"), out = dir.filePath("cube view.png");
    ASSERT_TRUE(photo.save(in));
    const CliRun run = Cli({"render", in, "-o", out, "--resolution", "10", "--scale", "10", "--size", "320x240"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(320, 240));
    // At zero rotation the red shape stands right of the centre, the green one below it.
    int redRight = 0, greenBelow = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const QRgb c = image.pixel(x, y);
            // The comparison adds 1 or 0. Wide limits instead of an exact colour leave room for
            // shading and smoothed edges, and x > 160 keeps to the right half of the 320 columns.
            redRight += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60 && x > 160;
            greenBelow += qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60 && y > 120;
        }
    EXPECT_GT(redRight, 20);
    EXPECT_GT(greenBelow, 20);

    // This run writes over the first picture, so the new size of 64 x 48 shows that the file was
    // really replaced.
    const CliRun cubes = Cli({"render", in, "-o", out, "--cubes", "--rotation", "30,-40,5", "--size=64x48"});
    EXPECT_EQ(cubes.exitCode, 0) << cubes.err.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(64, 48));

    // In turn: no output, -o without its value, a scale above 100, a width of zero, a size that is
    // no number, two angles instead of three, and no photo.
    for (const QStringList& bad :
         {QStringList{"render", in}, QStringList{"render", in, "-o"}, QStringList{"render", in, "-o", out, "--scale", "101"},
          QStringList{"render", in, "-o", out, "--size", "0x10"}, QStringList{"render", in, "-o", out, "--size", "big"},
          QStringList{"render", in, "-o", out, "--rotation", "1,2"}, QStringList{"render", "-o", out}}) {
        const CliRun r = Cli(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
    }
    // The arguments are well formed here and the photo just does not exist, so the code is 1 and
    // not 2.
    const CliRun missing = Cli({"render", dir.filePath("none.jpg"), "-o", out});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.jpg"));
}

// One plain orange photo is rendered again and again with different options, and single pixels or
// pixel counts tell whether the background, the frame, the legend and the fit took effect.
TEST(Cli, RenderBackgroundsAndAids) {
    QTemporaryDir dir;
    QImage photo(8, 8, QImage::Format_ARGB32);
    photo.fill(0xFFFF8000u);
    const QString in = dir.filePath("orange.png"), out = dir.filePath("view.png");
    ASSERT_TRUE(photo.save(in));
    auto render = [&](QStringList options) {
        // The previous picture is removed first; otherwise a run that wrote nothing would be
        // judged by the file left from the run before.
        QFile::remove(out);
        const CliRun run = Cli(QStringList{"render", in, "-o", out, "--size", "200x150"} + options);
        EXPECT_EQ(run.exitCode, 0) << options.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // A fixed pixel format lets the checks below compare whole 32-bit values, alpha included,
        // whatever format the PNG was read into.
        return QImage(out).convertToFormat(QImage::Format_ARGB32);
    };
    // Counts exact matches, alpha included, so it suits flat colours such as frame lines and
    // letters but not shaded surfaces.
    auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    // Pixel (1, 1) lies in the corner, away from the shape in the middle, so it shows the bare
    // background. That is white by default, and 90 gives 0x5A in each channel.
    EXPECT_EQ(render({}).pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(render({"--background", "90"}).pixel(1, 1), 0xFF5A5A5Au);
    const QImage bare = render({"--background=none"});
    EXPECT_EQ(qAlpha(bare.pixel(1, 1)), 0);
    int opaqueOrange = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            const QRgb c = bare.pixel(x, y);
            // Shading changes the brightness of the orange, so the test looks at the order of the
            // channels with some margin. Alpha must be exactly 255, as the transparent background
            // must not make the shape itself see-through.
            opaqueOrange += qAlpha(c) == 255 && qRed(c) > qGreen(c) + 40 && qGreen(c) > qBlue(c) + 20;
        }
    EXPECT_GT(opaqueOrange, 20) << "the lit shape, opaque";
    // The frame's grey edges and lettered names; the legend in its corner.
    const QImage plain = render({"--fit"}), framed = render({"--fit", "--frame"}), legend = render({"--fit", "--legend"});
    // The frame's grey must be absent from the picture without a frame; only then does finding it
    // in the framed one prove that the frame put it there.
    EXPECT_EQ(count(plain, 0xFF8C8C8Cu), 0);
    EXPECT_GT(count(framed, 0xFF8C8C8Cu), 100);
    EXPECT_GT(count(framed, 0xFF141414u), 10) << "dark letters";
    int cornerApart = 0;
    // The bottom left corner of the 200 x 150 picture, 60 x 50 = 3000 pixels. More than 500 of
    // them must differ from the same view without the legend.
    for (int y = 100; y < 150; ++y)
        for (int x = 0; x < 60; ++x)
            cornerApart += legend.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(cornerApart, 500);
    // Fit moves the box away: the default distance shows less of it.
    EXPECT_NE(render({}), plain);

    // One step beyond each end of 0 to 255, a word that is neither a number nor "none", and an
    // empty value.
    for (const char* bad : {"256", "-1", "grey", ""}) {
        const CliRun r = Cli({"render", in, "-o", out, "--background", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
    }
}

// The lightness axis of CIELAB, Oklab and HSV shows on every grey of the
// background, the start grey of the fixed background (128) included.
TEST(Cli, TheLightnessAxisShowsOnEveryGrey) {
    QTemporaryDir dir;
    QImage photo(8, 8, QImage::Format_ARGB32);
    photo.fill(0xFFFF0000u);  // red lies away from the axis
    const QString in = dir.filePath("red.png"), out = dir.filePath("view.png");
    ASSERT_TRUE(photo.save(in));
    for (const char* space : {"lab", "oklab", "hsv"})
        for (const int grey : {128, 56, 200, 0, 255}) {
            QFile::remove(out);
            // The rotation is given as zero outright, because the pixel columns searched below
            // hold the axis only in the unturned view.
            const CliRun run = Cli({"render", in, "-o", out, "--size", "300x300", "--space", space, "--background",
                                    QString::number(grey), "--rotation", "0,0,0"});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QImage view = QImage(out).convertToFormat(QImage::Format_ARGB32);
            // The axis runs down the middle column; rows near the middle hold the other axes.
            int seen = 0, rows = 0;
            for (int y = 60; y < 240; ++y) {
                // Skips the 23 rows from 139 to 161. Of the 180 rows from 60 to 239 this leaves
                // 157.
                if (std::abs(y - 150) < 12)
                    continue;
                ++rows;
                bool apart = false;
                // The middle of a 300 pixel wide picture falls between columns 149 and 150, so one
                // more column on each side allows for the line's width and rounding. A single
                // pixel whose green is more than 40 from the background makes the row count.
                for (int x = 148; x <= 151; ++x)
                    apart = apart || std::abs(qGreen(view.pixel(x, y)) - grey) > 40;
                seen += apart;
            }
            // With 157 rows the limit is 157 * 3 / 10 = 47 in whole numbers, so at least 48 rows
            // must show the axis. Requiring less than all of them leaves room for gaps.
            EXPECT_GT(seen, rows * 3 / 10) << space << " on grey " << grey;
        }
}


// A JPEG whose profile is Display P3: its pure red lands in the CIELAB cell
// of P3's red as published (XYZ 0.4865709, 0.2289746, 0 under D65), not in
// sRGB red's; RGB counts the file's own numbers. The same photo tagged sRGB,
// untagged, or with a profile that cannot be used gives the same grids.
TEST(Cli, ColourProfilesPlacePixelsByTheirRealColours) {
    QTemporaryDir dir;
    QFile p3file(QStringLiteral(KELVARO_TEST_DATA "/formats/display-p3.icc"));
    QFile srgbFile(QStringLiteral(KELVARO_TEST_DATA "/formats/srgb.icc"));
    ASSERT_TRUE(p3file.open(QIODevice::ReadOnly) && srgbFile.open(QIODevice::ReadOnly));
    const QByteArray p3 = p3file.readAll(), srgb = srgbFile.readAll();
    // No reduced colour resolution and the highest quality keep the decoded red as close as
    // possible to the red put in; the last field is the profile to embed.
    jpegfiles::Encoding exact{jpegfiles::Colours::Rgb, 1, 1, false, 0, 100, p3};
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(0xFFFF0000u);
    const QString redPath = dir.filePath("p3-red.jpg");
    ASSERT_TRUE(photofiles::Write(redPath, jpegfiles::Encode(red, exact)));
    // CIELAB of P3's red from its published XYZ, with D65 white.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double X = 0.4865709 / 0.95047, Y = 0.2289746, Z = 0.0 / 1.08883;
    // For P3's red this comes to about L 55.0, a 94.1 and b 94.8.
    const double L = 116 * f(Y) - 16, a = 500 * (f(X) - f(Y)), b = 200 * (f(Y) - f(Z));
    const int n = 50;
    // Maps a value to one of n equal steps. The clamp matters at the upper end: L = 100 would give
    // step 50, one too many, and is put into step 49.
    auto index = [n](double v, double from, double span) { return std::clamp(int((v - from) * n / span), 0, n - 1); };
    // The steps are 27, 43 and 43, so the expected cell is (27 * 50 + 43) * 50 + 43 = 69693. The a
    // and b axes run from -128 over a span of 256.
    const int expected = (index(L, 0, 100) * n + index(a, -128, 256)) * n + index(b, -128, 256);
    const std::map<int, quint64> lab = GridOf(Cli({"grid", redPath, "--space", "lab"}).out);
    ASSERT_FALSE(lab.empty());
    // The fullest cell stands for the photo, so a few pixels that the JPEG coding pushed into a
    // neighbouring cell do not decide the result.
    const auto most = std::max_element(lab.begin(), lab.end(), [](auto& x, auto& y) { return x.second < y.second; });
    EXPECT_EQ(most->first, expected) << "L " << L << " a " << a << " b " << b;
    // If the profile were ignored, the pixels would land in the cell of sRGB's red; this makes
    // sure that the two cells can be told apart.
    EXPECT_NE(most->first, SpaceCellOf(ColorSpace::Lab, 0xFFFF0000u, n));
    // RGB counts the file's own numbers.
    const std::map<int, quint64> rgb = GridOf(Cli({"grid", redPath}).out);
    const auto rgbMost = std::max_element(rgb.begin(), rgb.end(), [](auto& x, auto& y) { return x.second < y.second; });
    // The expected cell comes from a decoded pixel in the middle and not from pure red, because
    // JPEG coding may return a slightly different value.
    EXPECT_EQ(rgbMost->first, CellIndex(LoadPhoto(redPath).pixel(16, 16), n));
    const CliRun info = Cli({"info", redPath});
    EXPECT_EQ(info.out, QStringLiteral("format: JPEG\nsize: 32 x 32\nbit depth: 8\norientation: 1\nprofile: Display P3\n"));

    // The three files below hold the same noise encoded with the same settings and differ only in
    // their profile, so a difference between their grids can come only from how the profile is
    // handled.
    const QImage noise = photofiles::Noise(48, 40);
    jpegfiles::Encoding plain{jpegfiles::Colours::Rgb, 1, 1, false, 0, 95, {}};
    const QString untagged = dir.filePath("untagged.jpg"), tagged = dir.filePath("srgb.jpg"), broken = dir.filePath("broken.jpg");
    ASSERT_TRUE(photofiles::Write(untagged, jpegfiles::Encode(noise, plain)));
    plain.icc = srgb;
    ASSERT_TRUE(photofiles::Write(tagged, jpegfiles::Encode(noise, plain)));
    // 400 equal bytes do not form a profile, but they are embedded like one, so the tool finds
    // something it cannot use and has to fall back to sRGB.
    plain.icc = QByteArray(400, char(0x5A));
    ASSERT_TRUE(photofiles::Write(broken, jpegfiles::Encode(noise, plain)));
    for (const char* space : {"rgb", "hsv", "lab", "oklab"}) {
        const QString reference = Cli({"grid", untagged, "--space", space, "--resolution", "30"}).out;
        // Guards the comparisons that follow: two runs that both failed would have equal, empty
        // outputs.
        EXPECT_GT(reference.count('\n'), 100) << space;
        EXPECT_EQ(Cli({"grid", tagged, "--space", space, "--resolution", "30"}).out, reference) << space;
        EXPECT_EQ(Cli({"grid", broken, "--space", space, "--resolution", "30"}).out, reference) << space;
    }
    EXPECT_TRUE(Cli({"info", broken}).out.endsWith(QStringLiteral("profile: profile cannot be read: sRGB assumed\n")));
    EXPECT_TRUE(Cli({"info", tagged}).out.endsWith(QStringLiteral("profile: sRGB\n")));
}

// Compares the grid of a region with the grid of a file that holds just that part. PNG keeps the
// pixels exactly, so the two outputs must match to the last character.
TEST(Cli, GridOfARegionIsTheGridOfTheCroppedPhoto) {
    QTemporaryDir dir;
    const QImage photo = photofiles::Noise(97, 61);
    const QString in = dir.filePath("noise.png");
    ASSERT_TRUE(photo.save(in));
    struct Case {
        int x, y, w, h;
    } regions[] = {{0, 0, 97, 61}, {0, 0, 1, 1}, {96, 60, 1, 1}, {90, 0, 7, 61}, {13, 22, 40, 17}};
    for (const Case& r : regions) {
        const QString crop = dir.filePath("crop.png");
        ASSERT_TRUE(photo.copy(r.x, r.y, r.w, r.h).save(crop));
        const QString region = QStringLiteral("%1,%2,%3,%4").arg(r.x).arg(r.y).arg(r.w).arg(r.h);
        const CliRun inRegion = Cli({"grid", in, "--region", region, "--resolution", "20"});
        const CliRun ofCrop = Cli({"grid", crop, "--resolution", "20"});
        EXPECT_EQ(inRegion.exitCode, 0) << inRegion.err.toStdString();
        EXPECT_EQ(inRegion.out, ofCrop.out) << region.toStdString();
    }
    // Each of these reaches outside the photo: 90 + 8 = 98 is one column too many, -1 starts
    // before the first column, and row 61 is one past the last. The message has to name the real
    // size.
    for (const char* outside : {"90,0,8,61", "-1,0,5,5", "0,61,1,1"}) {
        const CliRun run = Cli({"grid", in, "--region", outside});
        EXPECT_EQ(run.exitCode, 2) << outside;
        EXPECT_TRUE(run.err.contains("97 x 61")) << run.err.toStdString();
    }
    // These fail as text, before the photo's size matters: three numbers, a width of zero, and
    // letters.
    for (const char* bad : {"1,2,3", "0,0,0,5", "a,b,c,d"})
        EXPECT_EQ(Cli({"grid", in, "--region", bad}).exitCode, 2) << bad;
}

// The mask's white pixels are exactly the pixels the grid counts in the cells.
TEST(Cli, MaskMarksTheCellsPixels) {
    QTemporaryDir dir;
    // Turned by its EXIF orientation: the mask has the decoded size.
    const QString in = dir.filePath("turned.jpg");
    // Orientation 6 is a quarter turn, so the stored 90 x 40 photo is decoded as 40 x 90.
    ASSERT_TRUE(photofiles::Write(in, photofiles::WithExifOrientation(photofiles::Encode(photofiles::Noise(90, 40), "jpg", 95), 6)));
    const std::map<int, quint64> grid = GridOf(Cli({"grid", in, "--resolution", "30"}).out);
    // With enough occupied cells there is a real choice between the fullest cell and one from the
    // middle of the map.
    ASSERT_GT(grid.size(), 100u);
    const auto fullest = std::max_element(grid.begin(), grid.end(), [](auto& a, auto& b) { return a.second < b.second; });
    const int other = std::next(grid.begin(), qsizetype(grid.size() / 2))->first;
    const QString out = dir.filePath("mask.png");
    // Gives --cell twice, once with a separate value and once with an equals sign; the mask has to
    // mark both cells. The resolution must be that of the grid above, since the cell numbers
    // depend on it.
    const CliRun run = Cli({"mask", in, "--cell", QString::number(fullest->first), "--cell=" + QString::number(other),
                            "--resolution", "30", "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage mask(out);
    EXPECT_EQ(mask.size(), QSize(40, 90));
    quint64 white = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const int grey = qGray(mask.pixel(x, y));
            EXPECT_TRUE(grey == 0 || grey == 255);
            white += grey == 255;
        }
    // The grid and the mask come from separate runs, so equal counts show that both assign pixels
    // to cells in the same way.
    EXPECT_EQ(white, fullest->second + grid.at(other));

    // No cell at all, no output, a cell past the end and a negative one. A resolution of 30 has 30
    // * 30 * 30 = 27000 cells, numbered 0 to 26999, so 27000 is the first that does not exist.
    for (const QStringList& bad : {QStringList{"mask", in, "-o", out}, QStringList{"mask", in, "--cell", "5"},
                                   QStringList{"mask", in, "--cell", "27000", "--resolution", "30", "-o", out},
                                   QStringList{"mask", in, "--cell", "-1", "-o", out}})
        EXPECT_EQ(Cli(bad).exitCode, 2) << bad.join(' ').toStdString();
}

// A JPEG's grid is counted while it is decoded, without Qt; it is the grid
// the whole tool gives (a region of the whole photo takes that road).
TEST(Cli, TheGridOfAJpegIsTheWholeToolsGrid) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        jpegfiles::Encoding encoding;
        // 0 means that no EXIF orientation is written into the file.
        int orientation;
    } cases[] = {{"4:2:0", {}, 0},
                 {"CMYK", {jpegfiles::Colours::Cmyk, 1, 1}, 0},
                 {"progressive, turned", {jpegfiles::Colours::Rgb, 1, 1, true}, 6}};
    for (const Case& c : cases) {
        QByteArray bytes = jpegfiles::Encode(jpegfiles::PhotoLike(173, 97), c.encoding);
        if (c.orientation)
            bytes = photofiles::WithExifOrientation(bytes, c.orientation);
        const QString photo = dir.filePath("photo.jpg");
        ASSERT_TRUE(photofiles::Write(photo, bytes));
        // The region is given in the decoded size, so a quarter turn swaps width and height. It
        // covers the whole photo and therefore changes nothing but the road taken.
        const QString whole = c.orientation ? "0,0,97,173" : "0,0,173,97";
        // The default, the lowest and the highest resolution, the last one written with an equals
        // sign.
        for (const QStringList& resolution : {QStringList{}, QStringList{"--resolution", "10"},
                                              QStringList{"--resolution=100"}}) {
            const CliRun fast = Cli(QStringList{"grid", photo} + resolution);
            const CliRun full = Cli(QStringList{"grid", photo, "--region", whole} + resolution);
            EXPECT_EQ(fast.exitCode, 0) << fast.err.toStdString();
            EXPECT_GT(fast.out.count('\n'), 10);
            EXPECT_EQ(fast.out, full.out) << c.name << " " << resolution.join(' ').toStdString();
        }
    }
    // --space rgb is the same question, answered on the same road: Qt is not loaded.
    const QString plain = dir.filePath("photo.jpg");
    // The file still holds the last case of the loop, the turned one, hence the region 97 x 173
    // below. LD_DEBUG=libs makes the dynamic linker list the libraries it looks for on the error
    // stream, so loading Qt would leave its name there.
    const CliRun rgb = Cli({"grid", plain, "--space", "rgb"}, {"LD_DEBUG=libs"});
    EXPECT_EQ(rgb.out, Cli({"grid", plain, "--space=rgb"}).out);
    EXPECT_EQ(rgb.out, Cli({"grid", plain, "--region", "0,0,97,173"}).out);
    EXPECT_FALSE(rgb.err.contains("libQt6Core")) << "--space rgb went to the full tool";
    // A header past the limit is refused on the fast road as on the other,
    // before anything is allocated for its pixels.
    QByteArray huge = jpegfiles::Encode(jpegfiles::PhotoLike(60, 40), {});
    // FF C0 marks the frame header of a baseline JPEG. After the marker come two bytes of length,
    // one byte of sample depth at offset 4, the height at 5 and 6 and the width at 7 and 8, high
    // byte first.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0x60), huge[sof + 6] = char(0x00);  // 24,576 rows
    huge[sof + 7] = char(0x60), huge[sof + 8] = char(0x00);  // of 24,576: 600 megapixels
    const QString hugePath = dir.filePath("huge.jpg");
    ASSERT_TRUE(photofiles::Write(hugePath, huge));
    // The limit concerns the whole photo: asking for a region of 9 x 9 pixels does not get round
    // it.
    for (const QStringList& options : {QStringList{}, QStringList{"--space", "lab"}, QStringList{"--region", "0,0,9,9"}}) {
        const CliRun refused = Cli(QStringList{"grid", hugePath} + options);
        EXPECT_EQ(refused.exitCode, 1) << options.join(' ').toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_TRUE(refused.err.contains("\"" + hugePath + "\"") && refused.err.contains("too large"))
            << refused.err.toStdString();
    }
    // 12 bits a sample: the real reason, not damage.
    QByteArray twelve = jpegfiles::Encode(jpegfiles::PhotoLike(60, 40), {});
    // Only the sample depth in the header is changed, from 8 to 12; the rest of the file stays as
    // it was.
    twelve[twelve.indexOf(QByteArray("\xFF\xC0", 2)) + 4] = char(12);
    ASSERT_TRUE(photofiles::Write(dir.filePath("twelve.jpg"), twelve));
    const CliRun twelveBit = Cli({"grid", dir.filePath("twelve.jpg")});
    EXPECT_EQ(twelveBit.exitCode, 1);
    EXPECT_TRUE(twelveBit.err.contains("12-bit JPEG is not supported")) << twelveBit.err.toStdString();

    // What the fast road does not take, the whole tool answers as before.
    const QByteArray jpeg = jpegfiles::Encode(jpegfiles::PhotoLike(60, 40), {});
    const QString cut = dir.filePath("cut.jpg");
    // Half of the file keeps the header, so the photo starts out well and ends too early.
    ASSERT_TRUE(photofiles::Write(cut, jpeg.left(jpeg.size() / 2)));
    const CliRun truncated = Cli({"grid", cut});
    EXPECT_EQ(truncated.exitCode, 1);
    EXPECT_TRUE(truncated.err.contains(cut) && truncated.err.contains("truncated")) << truncated.err.toStdString();
    // The same cut file with a resolution out of range gives 2, so a bad argument takes precedence
    // over a bad photo.
    EXPECT_EQ(Cli({"grid", cut, "--resolution", "101"}).exitCode, 2);
    QProcess process;
    // Writes to /dev/full fail as on a full disk. The process is set up by hand because the usual
    // helper collects the output itself and has no way to send it elsewhere.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    ASSERT_TRUE(photofiles::Write(dir.filePath("whole.jpg"), jpeg));
    process.start(QStringLiteral(KELVARO_CLI), {"grid", dir.filePath("whole.jpg"), "--resolution", "100"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("could not be written"));
}

// A CMYK JPEG with its profile is counted as its converted sRGB on the fast
// road as on the whole tool's, and info says what was done; without the
// profile the plain formula's grid stays.
TEST(Cli, ACmykJpegWithItsProfileIsCountedConverted) {
    QTemporaryDir dir;
    // The name given to the test profile is the one that info has to repeat at the end.
    jpegfiles::Encoding cmyk{jpegfiles::Colours::Cmyk, 1, 1, false, 0, 90, iccfiles::Cmyk(QStringLiteral("Test press"))};
    const QString tagged = dir.filePath("tagged.jpg"), plain = dir.filePath("plain.jpg");
    const QImage picture = jpegfiles::PhotoLike(61, 37);
    ASSERT_TRUE(photofiles::Write(tagged, jpegfiles::Encode(picture, cmyk)));
    // Removing the profile and nothing else gives a second file with the same picture and
    // settings, so the profile alone explains why the two grids differ.
    cmyk.icc.clear();
    ASSERT_TRUE(photofiles::Write(plain, jpegfiles::Encode(picture, cmyk)));
    const CliRun fast = Cli({"grid", tagged, "--resolution", "20"});
    EXPECT_EQ(fast.exitCode, 0) << fast.err.toStdString();
    EXPECT_GT(fast.out.count('\n'), 10);
    // The region covers the whole 61 x 37 photo, which sends the same question down the other
    // road.
    EXPECT_EQ(fast.out, Cli({"grid", tagged, "--resolution", "20", "--region", "0,0,61,37"}).out);
    EXPECT_NE(fast.out, Cli({"grid", plain, "--resolution", "20"}).out);
    EXPECT_EQ(Cli({"grid", plain, "--resolution", "20"}).out, Cli({"grid", plain, "--resolution", "20", "--region", "0,0,61,37"}).out);
    EXPECT_TRUE(Cli({"info", tagged}).out.endsWith("profile: \"Test press\": CMYK converted to sRGB\n"));
    EXPECT_TRUE(Cli({"info", plain}).out.endsWith("profile: no profile: sRGB assumed\n"));
}

// Each colour space's grid counts each pixel's cell; the columns are named
// after its axes, and the mask marks the same pixels.
TEST(Cli, GridAndMaskInEveryColourSpace) {
    QTemporaryDir dir;
    const QImage photo = photofiles::Noise(64, 48).convertToFormat(QImage::Format_ARGB32);
    const QString in = dir.filePath("noise.png");
    ASSERT_TRUE(photo.save(in));
    // Indexed by the number of the colour space, so the order must follow the enumeration, and a
    // new space needs its entry here.
    const char* headers[] = {"cell,r,g,b,pixels,share", "cell,h,s,v,pixels,share", "cell,l,a,b,pixels,share",
                             "cell,l,a,b,pixels,share", "cell,l,c,h,pixels,share", "cell,l,c,h,pixels,share"};
    for (const ColorSpace space : AllColorSpaces) {
        const QString id = QString::fromLatin1(InfoOf(space).id);
        const CliRun run = Cli({"grid", in, "--space", id, "--resolution", "12"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QString::fromLatin1(headers[int(space)]) + '\n')) << run.out.left(40).toStdString();
        // The expected counts are computed in this process from the picture in memory. That works
        // because PNG gives back the same pixels, and comparing whole maps also catches cells that
        // are missing or superfluous.
        std::map<int, quint64> expected;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                ++expected[SpaceCellOf(space, photo.pixel(x, y), 12)];
        EXPECT_EQ(GridOf(run.out), expected) << id.toStdString();
        // The lowest occupied cell; its count is used again as the number of white pixels expected
        // in the mask.
        const int cell = expected.begin()->first;
        const QString out = dir.filePath("mask.png");
        ASSERT_EQ(Cli({"mask", in, "--space", id, "--resolution", "12", "--cell", QString::number(cell), "-o", out}).exitCode, 0);
        const QImage mask(out);
        quint64 white = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                white += qGray(mask.pixel(x, y)) == 255;
        EXPECT_EQ(white, expected.begin()->second) << id.toStdString();
    }
    // An unknown space is a bad argument, not a failure.
    EXPECT_EQ(Cli({"grid", in, "--space", "xyz"}).exitCode, 2);
    const CliRun render = Cli({"render", in, "-o", dir.filePath("view.png"), "--space", "oklab", "--size", "64x48"});
    EXPECT_EQ(render.exitCode, 0) << render.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("view.png")).size(), QSize(64, 48));
}

// Output that cannot be written is a failure, not a success with half a table.
TEST(Cli, AFailedWriteOfTheOutputIsReported) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("noise.png");
    ASSERT_TRUE(photofiles::Write(photo, photofiles::Encode(photofiles::Noise(300, 300), "png")));
    // A large table and the short help text: the failure has to be noticed for both, even where a
    // short text might be held back in a buffer until the end.
    for (const QStringList& args : {QStringList{"grid", photo, "--resolution", "100"}, QStringList{"--help"}}) {
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(KELVARO_CLI), args);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 1) << args.join(' ').toStdString();
        // The message must carry the system's own reason too, not just the fact that writing
        // failed.
        EXPECT_TRUE(err.contains("output could not be written") && err.contains("No space left")) << err.toStdString();
    }
}

// Only regular files are read; names are bytes.
TEST(Cli, DevicesPipesAndForeignNames) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe that nobody writes to would block, and /dev/zero never ends, so a tool that
    // simply started reading would hang until the time limit of the helper.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        const CliRun run = Cli({"grid", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(path) && run.err.contains("not a regular file")) << run.err.toStdString();
    }
    // Written only as a regular file or a new name: a pipe, or a link to
    // one, is refused by name and stays what it was.
    const QString photo = dir.filePath("tiny.gif");
    ASSERT_TRUE(photofiles::Write(photo, photofiles::TinyGif()));
    // The output path is a link this time, so checking the kind of the link itself would not be
    // enough; what it leads to counts.
    const QString link = dir.filePath("to-pipe.png");
    ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(link).constData()), 0);
    for (const QString& out : {fifo, link}) {
        // Cell 9 at resolution 10 is one of the two that this photo occupies, so nothing but the
        // output can be the cause of the failure.
        for (const QStringList& args : {QStringList{"mask", photo, "--resolution", "10", "--cell", "9", "-o", out},
                                        QStringList{"render", photo, "--size", "8x8", "-o", out}}) {
            const CliRun run = Cli(args);
            EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains("\"" + out + "\"") && run.err.contains("not a regular file"))
                << run.err.toStdString();
        }
    }
    // Had the tool replaced the pipe by a finished picture, a regular file would now stand under
    // its name.
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
    // Links that lead round in a circle are refused and stay links.
    const QString loop1 = dir.filePath("loop1"), loop2 = dir.filePath("loop2");
    // The target of a link need not exist when the link is made, which is what allows two links to
    // point at each other.
    ASSERT_EQ(::symlink(QFile::encodeName(loop2).constData(), QFile::encodeName(loop1).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(loop1).constData(), QFile::encodeName(loop2).constData()), 0);
    const CliRun looped = Cli({"mask", photo, "--resolution", "10", "--cell", "9", "-o", loop1});
    EXPECT_EQ(looped.exitCode, 1);
    EXPECT_TRUE(looped.err.contains("\"" + loop1 + "\"") && looped.err.contains("circle")) << looped.err.toStdString();
    EXPECT_TRUE(QFileInfo(loop1).isSymLink() && QFileInfo(loop2).isSymLink());
    // A Latin-1 name, given to the tool as its bytes.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xE9.gif";
    const QByteArray gif = photofiles::TinyGif();
    FILE* f = std::fopen(latin1.constData(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(gif.constData(), 1, std::size_t(gif.size()), f), std::size_t(gif.size()));
    std::fclose(f);
    // The single quotes keep the shell from changing the bytes; this relies on neither path
    // containing a single quote.
    const QByteArray command = "'" + QByteArray(KELVARO_CLI) + "' grid '" + latin1 + "' --resolution 10";
    FILE* pipe = ::popen(command.constData(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096] = {};
    // One byte of the buffer is left unused, and the expected output is far shorter, so a single
    // read to the end of the pipe is enough.
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    // pclose returns the wait status of the shell, which is 0 only after a normal exit with code
    // 0.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(QByteArray(buffer, qsizetype(n)), QByteArray("cell,r,g,b,pixels,share\n9,0,0,9,1,5000\n900,9,0,0,1,5000\n"));
    ::unlink(latin1.constData());  // Qt could not name it to clean up
}

// An output that is one of the command's own photos, by any name that
// leads to it, is refused and the photo stays as it was; an empty one is
// the same bad argument in every command.
TEST(Cli, NeverWritesOverItsOwnPhoto) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("same.png"), other = dir.filePath("other.png");
    // Kept in memory, so that the file can be compared with it byte by byte after each command.
    const QByteArray bytes = photofiles::Encode(photofiles::Noise(8, 8), "png");
    ASSERT_TRUE(photofiles::Write(photo, bytes));
    ASSERT_TRUE(photofiles::Write(other, bytes));
    const QString soft = dir.filePath("soft.png"), hard = dir.filePath("hard.png");
    // The target is relative and is resolved from the directory of the link, not from the
    // directory the test runs in.
    ASSERT_EQ(::symlink("same.png", QFile::encodeName(soft).constData()), 0);
    // A hard link is an equal name for the same file. Resolving paths would not reveal it; the
    // identity of the file itself has to be compared.
    ASSERT_EQ(::link(QFile::encodeName(photo).constData(), QFile::encodeName(hard).constData()), 0);
    for (const QString& out : {photo, soft, hard, dir.path() + "/./sub/../same.png"}) {
        // The path through "sub/.." can be followed only if that directory exists.
        QDir().mkpath(dir.filePath("sub"));
        // In the last command the output is the photo given to --compare and not the main one, so
        // every input has to be checked against the output.
        const QStringList commands[] = {
            {"mask", photo, "--cell", "0", "-o", out},
            {"render", photo, "--size", "8x8", "-o", out},
            {"scope", photo, "--kind", "histogram", "-o", out},
            {"render", other, "--compare", photo, "--size", "8x8", "-o", out},
        };
        for (const QStringList& args : commands) {
            const CliRun run = Cli(args);
            EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains(out) && run.err.contains("is the photo") && run.err.contains(photo))
                << run.err.toStdString();
            // Read again after each command, so that damage is reported with the command that
            // caused it.
            QFile file(photo);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes) << args.join(' ').toStdString();
        }
    }
    // An empty name is refused as a bad argument with code 2, unlike the output that is a photo
    // above, which gives 1.
    for (const QStringList& args : {QStringList{"mask", photo, "--cell", "0", "-o", ""},
                                    QStringList{"render", photo, "-o", ""},
                                    QStringList{"scope", photo, "--kind", "histogram", "-o", ""}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("kelvaro-cli: no output given (-o ")) << run.err.toStdString();
    }
}

// A machine without usable OpenGL must get a single readable line that names the version needed,
// and no picture file.
TEST(Cli, RenderWithoutAnyOpenGLSaysSoInOneLine) {
    QTemporaryDir dir;
    const QString in = dir.filePath("grey.png"), out = dir.filePath("view.png");
    QImage photo(4, 4, QImage::Format_ARGB32);
    photo.fill(0xFF808080u);
    ASSERT_TRUE(photo.save(in));
    // No EGL driver to be found, and then an OpenGL too old for the view.
    for (const QString& setting : {QStringLiteral("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json"),
                                   QStringLiteral("MESA_GL_VERSION_OVERRIDE=3.0")}) {
        // The variable is set for this child process only, so the OpenGL of the other tests is not
        // affected.
        const CliRun run = Cli({"render", in, "-o", out}, {setting});
        EXPECT_EQ(run.exitCode, 1) << setting.toStdString();
        // Exactly one line break means that no further messages from libraries or drivers reach
        // the user.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("OpenGL 3.3")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}
