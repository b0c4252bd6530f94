#include "Cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <set>

#include <QStringList>

#include "AidPictures.h"
#include "ColorCount.h"
#include "Error.h"
#include "Files.h"
#include "GridCsv.h"
#include "OffscreenRenderer.h"
#include "PhotoLoader.h"
#include "PhotoMarks.h"
#include "SceneBuild.h"
#include "ViewAids.h"

namespace {

const char* const Usage =
    "Usage:\n"
    "  kelvaro-cli grid PHOTO [--resolution N] [--space S] [--region X,Y,W,H]\n"
    "  kelvaro-cli mask PHOTO --cell C [--cell C ...] [--resolution N] [--space S] -o MASK.png\n"
    "  kelvaro-cli render PHOTO -o OUT.png [--resolution N] [--space S] [--scale S] [--cubes]\n"
    "                     [--size WxH] [--rotation X,Y,Z] [--fit] [--frame] [--legend]\n"
    "                     [--background GREY|none]\n"
    "  kelvaro-cli --help\n";

const char* const Help =
    "kelvaro-cli: the colour analyses of Kelvaro without its windows.\n"
    "\n"
    "  kelvaro-cli grid PHOTO [--resolution N] [--space S] [--region X,Y,W,H]\n"
    "      Decodes PHOTO as Kelvaro does (EXIF orientation applied) and counts\n"
    "      its pixels into an N x N x N grid of the RGB cube (N from 10 to 100,\n"
    "      default 50). Prints CSV: the header cell,r,g,b,pixels,share and one\n"
    "      row per cell holding at least one pixel, in cell-number order, where\n"
    "      cell = (r * N + g) * N + b, r, g and b are the axis indices, pixels\n"
    "      the raw count and share the cell's share in ten-thousandths\n"
    "      (truncated; cells with share 0 are not drawn by Kelvaro).\n"
    "      With --region only the W x H pixels from column X, row Y count, and\n"
    "      the shares are of their total; the region must lie inside the photo.\n"
    "      With --space hsv, lab (CIELAB) or oklab the grid cuts that colour\n"
    "      space instead of the RGB cube (--space rgb, the default), and the\n"
    "      columns are named after its axes: cell,h,s,v,... or cell,l,a,b,...\n"
    "\n"
    "  kelvaro-cli mask PHOTO --cell C [--cell C ...] [--resolution N] [--space S]\n"
    "                   -o MASK.png\n"
    "      Writes a greyscale PNG the size of the decoded photo: white where a\n"
    "      pixel's cell at resolution N (default 50) is one of the cells C,\n"
    "      black elsewhere. The cells are the numbers of the grid's cell column\n"
    "      in the same colour space (--space).\n"
    "\n"
    "  kelvaro-cli render PHOTO -o OUT.png [--resolution N] [--space S] [--scale S]\n"
    "                     [--cubes] [--size WxH] [--rotation X,Y,Z] [--fit] [--frame]\n"
    "                     [--legend] [--background GREY|none]\n"
    "      Draws the 3D colour distribution of PHOTO as the 3D window does and\n"
    "      saves it as a PNG: spheres (or cubes with --cubes) at resolution N\n"
    "      (default 50), shape scale S from 0 to 100 (default 50), an image of\n"
    "      W x H pixels (default 1188x900), turned by X, Y and Z degrees about\n"
    "      the three axes (default 0,0,0), in the colour space of --space.\n"
    "      As the 3D window's View menu would: --fit sets the distance at which\n"
    "      the whole box stays in view at every rotation, --frame draws the\n"
    "      box's edges and the axis names, --legend the share of three sizes of\n"
    "      shape in the bottom left corner; their letters are twice as large\n"
    "      from 1350 rows, three times from 2250 and so on, as in the window's\n"
    "      pictures at twice and four times its size. The background is white,\n"
    "      or the grey GREY (0 black to 255 white), or with --background none\n"
    "      nothing at all (transparent where no shape is). It needs OpenGL 3.3,\n"
    "      but no display:\n"
    "      Mesa's software OpenGL through EGL serves on a server or over ssh.\n"
    "\n"
    "Only regular files are read: a device or a pipe is refused at once. A\n"
    "PNG is written only as a regular file or a new name (a link is followed\n"
    "to the file it names; a device, a pipe or a folder is refused, exit 1),\n"
    "never over a file whose mode protects it, and complete or not at all.\n"
    "\n"
    "Exit codes: 0 done, 1 the photo could not be read or drawn, or the output\n"
    "could not be written, 2 bad arguments (a region outside the photo too).\n";

int BadArguments(std::ostream& err, const std::string& why) {
    err << "kelvaro-cli: " << why << "\n" << Usage;
    return 2;
}

int OutOfMemory(std::ostream& err, const QString& photo) {
    err << "kelvaro-cli: cannot read \"" << PathBytes(photo).toStdString() << "\": there is not enough memory.\n";
    return 1;
}

bool ParseInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool ParseNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// A command's words: its photo, the values of its options (each may come
// more than once) and its flags.
struct Arguments {
    QString photo;
    std::map<QString, QStringList> values;
    std::set<QString> flags;

    bool Has(const char* name) const { return values.count(QLatin1String(name)) > 0; }
    QString Last(const char* name) const { return Has(name) ? values.at(QLatin1String(name)).last() : QString(); }
};

// Options are "--name value" or "--name=value"; aliases maps a short name to
// its long one. False with the exit code in code when the words are off.
bool Parse(const QStringList& args, const QStringList& valued, const QStringList& flags,
           const std::map<QString, QString>& aliases, Arguments& parsed, std::ostream& err, int& code) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString word = args[i];
        for (const auto& [alias, name] : aliases)
            if (word == alias || word.startsWith(alias + QLatin1Char('=')))
                word = name + word.mid(alias.size());
        if (flags.contains(word)) {
            parsed.flags.insert(word);
            continue;
        }
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const QString name = equals > 0 ? word.left(equals) : word;
        if (valued.contains(name)) {
            if (equals > 0) {
                parsed.values[name].append(word.mid(equals + 1));
            } else if (i + 1 < args.size()) {
                parsed.values[name].append(args[++i]);
            } else {
                code = BadArguments(err, name.toStdString() + " needs a value");
                return false;
            }
            continue;
        }
        if (word.startsWith(QLatin1Char('-'))) {
            code = BadArguments(err, "unknown option " + word.toStdString());
            return false;
        }
        if (!parsed.photo.isEmpty()) {
            code = BadArguments(err, "more than one photo given");
            return false;
        }
        parsed.photo = word;
    }
    if (parsed.photo.isEmpty()) {
        code = BadArguments(err, "no photo given");
        return false;
    }
    return true;
}

// The grid every command cuts: --resolution (50 when not given) and --space
// (RGB when not given). What is wrong with them, or null.
const char* GridOptionsError(const Arguments& a, int& resolution, ColorSpace& space) {
    resolution = 50;
    if (a.Has("--resolution") &&
        !(ParseInt(a.Last("--resolution"), resolution) && resolution >= 10 && resolution <= 100))
        return "the resolution must be a whole number from 10 to 100";
    space = ColorSpace::Rgb;
    if (a.Has("--space")) {
        const auto chosen = ColorSpaceFromId(a.Last("--space").toStdString());
        if (!chosen)
            return "the colour space must be rgb, hsv, lab or oklab";
        space = *chosen;
    }
    return nullptr;
}

// The lookup of a colour space, or none for RGB.
const std::uint32_t* LookupOf(ColorSpace space, std::int32_t resolution, std::shared_ptr<const CellLookup>& keep) {
    keep = CellLookup::For(space, resolution);
    return keep ? keep->Table() : nullptr;
}

// Loads the photo and runs work on it; a photo that cannot be read is exit 1.
int WithPhoto(const QString& photo, std::ostream& err, const std::function<int(const QImage&)>& work) {
    try {
        return work(LoadPhoto(photo));
    } catch (const KelvaroError& e) {
        err << "kelvaro-cli: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(err, photo);
    }
}

int RunGrid(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, {"--resolution", "--region", "--space"}, {}, {}, a, err, code))
        return code;
    int resolution = 50;
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    PhotoRegion region;
    if (a.Has("--region")) {
        const QStringList parts = a.Last("--region").split(QLatin1Char(','));
        if (parts.size() != 4 || !ParseInt(parts[0], region.X) || !ParseInt(parts[1], region.Y) ||
            !ParseInt(parts[2], region.Width) || !ParseInt(parts[3], region.Height) || region.IsEmpty())
            return BadArguments(err, "the region must be X,Y,W,H: whole numbers, W and H at least 1");
    }
    return WithPhoto(a.photo, err, [&](const QImage& image) {
        PixelView view = ViewOf(image);
        if (a.Has("--region")) {
            if (!region.FitsIn(view.width, view.height))
                return BadArguments(err, QStringLiteral("the region %1,%2,%3,%4 is not inside the photo, which is %5 x %6")
                                             .arg(region.X)
                                             .arg(region.Y)
                                             .arg(region.Width)
                                             .arg(region.Height)
                                             .arg(view.width)
                                             .arg(view.height)
                                             .toStdString());
            view = RegionView(view, region);
        }
        std::shared_ptr<const CellLookup> lookup;
        WriteGridCsv(CountCells(view, resolution, 0, LookupOf(space, resolution, lookup)), resolution, out, space);
        return 0;
    });
}

int RunMask(const QStringList& args, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, {"--resolution", "--cell", "--output", "--space"}, {}, {{"-o", "--output"}}, a, err, code))
        return code;
    int resolution = 50;
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    if (a.Last("--output").isEmpty())
        return BadArguments(err, "no output given (-o MASK.png)");
    if (!a.Has("--cell"))
        return BadArguments(err, "no cell given (--cell C)");
    const int cells = resolution * resolution * resolution;
    CellMarks marks(std::size_t(cells), 0);
    for (const QString& text : a.values.at(QStringLiteral("--cell"))) {
        int cell = -1;
        if (!ParseInt(text, cell) || cell < 0 || cell >= cells)
            return BadArguments(err, "a cell must be a whole number from 0 to " + std::to_string(cells - 1) +
                                         " at resolution " + std::to_string(resolution));
        marks[cell] = 1;
    }
    return WithPhoto(a.photo, err, [&](const QImage& image) {
        QImage mask(image.size(), QImage::Format_Grayscale8);
        if (mask.isNull())
            throw std::bad_alloc();
        std::shared_ptr<const CellLookup> lookup;
        MarkMask(ViewOf(image), marks, resolution, mask.bits(), mask.bytesPerLine(), LookupOf(space, resolution, lookup));
        WritePngFile(mask, a.Last("--output"));
        return 0;
    });
}

int RunRender(const QStringList& args, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, {"--output", "--resolution", "--scale", "--size", "--rotation", "--space", "--background"},
               {"--cubes", "--fit", "--frame", "--legend"}, {{"-o", "--output"}}, a, err, code))
        return code;
    RebuildSettings settings;
    if (const char* why = GridOptionsError(a, settings.Resolution, settings.Space))
        return BadArguments(err, why);
    settings.UseCubes = a.flags.count(QStringLiteral("--cubes")) ? 1 : 0;
    if (a.Has("--scale") && (!ParseNumber(a.Last("--scale"), settings.Scale) || settings.Scale < 0 || settings.Scale > 100))
        return BadArguments(err, "the scale must be a number from 0 to 100");
    QSize size(1188, 900);
    if (a.Has("--size")) {
        const QStringList wh = a.Last("--size").split(QLatin1Char('x'));
        int w = 0, h = 0;
        if (wh.size() != 2 || !ParseInt(wh[0], w) || !ParseInt(wh[1], h) || w < 1 || h < 1 || w > 8192 || h > 8192)
            return BadArguments(err, "the size must be WIDTHxHEIGHT, each from 1 to 8192");
        size = QSize(w, h);
    }
    Vec3f rotation;
    if (a.Has("--rotation")) {
        const QStringList xyz = a.Last("--rotation").split(QLatin1Char(','));
        double x = 0, y = 0, z = 0;
        if (xyz.size() != 3 || !ParseNumber(xyz[0], x) || !ParseNumber(xyz[1], y) || !ParseNumber(xyz[2], z))
            return BadArguments(err, "the rotation must be three numbers X,Y,Z in degrees");
        rotation = {float(x), float(y), float(z)};
    }
    Argb background = 0xFFFFFFFFu;
    const bool transparent = a.Last("--background") == QLatin1String("none");
    if (a.Has("--background") && !transparent) {
        int grey = -1;
        if (!ParseInt(a.Last("--background"), grey) || grey < 0 || grey > 255)
            return BadArguments(err, "the background must be a grey from 0 to 255, or none");
        background = GreyOf(grey);
    }
    const bool fit = a.flags.count(QStringLiteral("--fit")) > 0;
    AidSubject aids;
    aids.Names = a.flags.count(QStringLiteral("--frame")) > 0;
    aids.Legend = a.flags.count(QStringLiteral("--legend")) > 0;
    if (a.Last("--output").isEmpty())
        return BadArguments(err, "no output given (-o OUT.png)");

    return WithPhoto(a.photo, err, [&](const QImage& image) {
        ColorGrid grid;
        grid.SetPlaceholder();
        SceneModel scene;
        std::int32_t builtCubes = 0;
        RebuildColorScene(grid, scene, builtCubes, ViewOf(image), settings,
                          [&](const QString& text) { err << "kelvaro-cli: " << text.toStdString() << "\n"; });
        scene.Dummy1.RotationAngle = rotation;
        if (fit) {
            const BoxFit box = FitWholeBox(scene, size.width(), size.height());
            scene.Dummy1.Position = {float(box.ShiftX), float(box.ShiftY), float(box.Distance)};
        }
        if (aids.Names)
            scene.Frame = FrameEdges();
        OffscreenRenderer renderer;
        QImage picture;
        if (renderer.Initialize(QSize(1, 1)))
            picture = renderer.Picture(scene, size, background, transparent);
        if (picture.isNull()) {
            err << "kelvaro-cli: cannot draw \"" << PathBytes(a.photo).toStdString()
                << "\": " << renderer.error().toStdString() << "\n";
            return 1;
        }
        if (aids.Names || aids.Legend) {
            aids.Space = settings.Space;
            aids.Resolution = settings.Resolution;
            aids.Scale = settings.Scale;
            aids.Cubes = builtCubes != 0;
            // Lettered as the window's pictures at twice and four times its size.
            PaintAids(picture, scene, aids, std::max(1, int(std::lround(size.height() / 900.0))));
        }
        WritePngFile(picture, a.Last("--output"));
        return 0;
    });
}

int RunCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << Help;
        return 0;
    }
    if (args.isEmpty())
        return BadArguments(err, "no command given");
    const QString command = args.first();
    if (command == QLatin1String("grid"))
        return RunGrid(args.mid(1), out, err);
    if (command == QLatin1String("mask"))
        return RunMask(args.mid(1), err);
    if (command == QLatin1String("render"))
        return RunRender(args.mid(1), err);
    return BadArguments(err, "unknown command " + command.toStdString());
}

}  // namespace

int RunCli(const QStringList& args, std::ostream& out, std::ostream& err) {
    int code = 0;
    try {
        code = RunCommand(args, out, err);
    } catch (const std::bad_alloc&) {
        err << "kelvaro-cli: there is not enough memory for this.\n";
        return 1;
    }
    // A full disk or a closed pipe must not pass for success. A write that
    // failed already left its errno; otherwise the flush tells.
    int error = errno;
    if (out.good()) {
        errno = 0;
        out.flush();
        error = errno;
    }
    if (!out.good()) {
        err << "kelvaro-cli: the output could not be written"
            << (error ? " (" + std::string(std::strerror(error)) + ")" : std::string()) << ".\n";
        return 1;
    }
    return code;
}
