#include "Cli.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <new>

#include <QBuffer>
#include <QImageWriter>

#include <QStringList>

#include "ColorCount.h"
#include "OffscreenRenderer.h"
#include "SceneBuild.h"
#include "Error.h"
#include "Files.h"
#include "GridCsv.h"
#include "PhotoLoader.h"

namespace {

const char* const Usage =
    "Usage:\n"
    "  kelvaro-cli grid PHOTO [--resolution N]\n"
    "  kelvaro-cli render PHOTO -o OUT.png [--resolution N] [--scale S] [--cubes]\n"
    "                     [--size WxH] [--rotation X,Y,Z]\n"
    "  kelvaro-cli --help\n";

const char* const Help =
    "kelvaro-cli: the colour analyses of Kelvaro without its windows.\n"
    "\n"
    "  kelvaro-cli grid PHOTO [--resolution N]\n"
    "      Decodes PHOTO as Kelvaro does (EXIF orientation applied) and counts\n"
    "      its pixels into an N x N x N grid of the RGB cube (N from 10 to 100,\n"
    "      default 50). Prints CSV: the header cell,r,g,b,pixels,share and one\n"
    "      row per cell holding at least one pixel, in cell-number order, where\n"
    "      cell = (r * N + g) * N + b, r, g and b are the axis indices, pixels\n"
    "      the raw count and share the cell's share in ten-thousandths\n"
    "      (truncated; cells with share 0 are not drawn by Kelvaro).\n"
    "\n"
    "  kelvaro-cli render PHOTO -o OUT.png [--resolution N] [--scale S] [--cubes]\n"
    "                     [--size WxH] [--rotation X,Y,Z]\n"
    "      Draws the 3D colour distribution of PHOTO as the 3D window does and\n"
    "      saves it as a PNG: spheres (or cubes with --cubes) at resolution N\n"
    "      (default 50), shape scale S from 0 to 100 (default 50), an image of\n"
    "      W x H pixels (default 1188x900), turned by X, Y and Z degrees about\n"
    "      the three axes (default 0,0,0). It needs OpenGL 3.3, but no display:\n"
    "      Mesa's software OpenGL through EGL serves on a server or over ssh.\n"
    "\n"
    "Only regular files are read: a device or a pipe is refused at once.\n"
    "\n"
    "Exit codes: 0 done, 1 the photo could not be read or drawn, or the output\n"
    "could not be written, 2 bad arguments.\n";

int OutOfMemory(std::ostream& err, const QString& photo) {
    err << "kelvaro-cli: cannot read \"" << PathBytes(photo).toStdString() << "\": there is not enough memory.\n";
    return 1;
}

// Written whole or not at all, under the name given, whatever its bytes.
void SavePng(const QImage& image, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image))
        throw KelvaroError(QStringLiteral("Cannot write file \"%1\". The picture could not be encoded as PNG.").arg(path));
    ReplaceFile(path, bytes);
}

int BadArguments(std::ostream& err, const std::string& why) {
    err << "kelvaro-cli: " << why << "\n" << Usage;
    return 2;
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

// Takes the value of an option given as "--name value" or "--name=value".
bool OptionValue(const QStringList& args, qsizetype& i, const QString& name, QString& value, bool& missing) {
    const QString& a = args[i];
    missing = false;
    if (a == name) {
        if (i + 1 >= args.size()) {
            missing = true;
            return true;
        }
        value = args[++i];
        return true;
    }
    if (a.startsWith(name + QLatin1Char('='))) {
        value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

int RunRender(const QStringList& args, std::ostream& err) {
    QString photo, output;
    RebuildSettings settings;
    QSize size(1188, 900);
    Vec3f rotation;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        bool missing = false;
        const QString& a = args[i];
        if (a == QLatin1String("--cubes")) {
            settings.UseCubes = 1;
        } else if (OptionValue(args, i, QStringLiteral("-o"), value, missing) ||
                   OptionValue(args, i, QStringLiteral("--output"), value, missing)) {
            if (missing || value.isEmpty())
                return BadArguments(err, "-o needs the name of the PNG to write");
            output = value;
        } else if (OptionValue(args, i, QStringLiteral("--resolution"), value, missing)) {
            if (missing || !ParseInt(value, settings.Resolution) || settings.Resolution < 10 || settings.Resolution > 100)
                return BadArguments(err, "the resolution must be a whole number from 10 to 100");
        } else if (OptionValue(args, i, QStringLiteral("--scale"), value, missing)) {
            if (missing || !ParseNumber(value, settings.Scale) || settings.Scale < 0 || settings.Scale > 100)
                return BadArguments(err, "the scale must be a number from 0 to 100");
        } else if (OptionValue(args, i, QStringLiteral("--size"), value, missing)) {
            const QStringList wh = value.split(QLatin1Char('x'));
            int w = 0, h = 0;
            if (missing || wh.size() != 2 || !ParseInt(wh[0], w) || !ParseInt(wh[1], h) || w < 1 || h < 1 ||
                w > 8192 || h > 8192)
                return BadArguments(err, "the size must be WIDTHxHEIGHT, each from 1 to 8192");
            size = QSize(w, h);
        } else if (OptionValue(args, i, QStringLiteral("--rotation"), value, missing)) {
            const QStringList xyz = value.split(QLatin1Char(','));
            double x = 0, y = 0, z = 0;
            if (missing || xyz.size() != 3 || !ParseNumber(xyz[0], x) || !ParseNumber(xyz[1], y) || !ParseNumber(xyz[2], z))
                return BadArguments(err, "the rotation must be three numbers X,Y,Z in degrees");
            rotation = {float(x), float(y), float(z)};
        } else if (a.startsWith(QLatin1String("-"))) {
            return BadArguments(err, "unknown option " + a.toStdString());
        } else if (photo.isEmpty()) {
            photo = a;
        } else {
            return BadArguments(err, "more than one photo given");
        }
    }
    if (photo.isEmpty())
        return BadArguments(err, "no photo given");
    if (output.isEmpty())
        return BadArguments(err, "no output given (-o OUT.png)");

    try {
        const QImage image = LoadPhoto(photo);
        ColorGrid grid;
        grid.SetPlaceholder();
        SceneModel scene;
        std::int32_t builtCubes = 0;
        RebuildColorScene(grid, scene, builtCubes, ViewOf(image), settings,
                          [&](const QString& text) { err << "kelvaro-cli: " << text.toStdString() << "\n"; });
        scene.Dummy1.RotationAngle = rotation;
        OffscreenRenderer renderer;
        if (!renderer.Initialize(size)) {
            err << "kelvaro-cli: cannot draw \"" << PathBytes(photo).toStdString() << "\": " << renderer.error().toStdString() << "\n";
            return 1;
        }
        SavePng(renderer.Render(scene, 0xFFFFFFFFu), output);
    } catch (const KelvaroError& e) {
        err << "kelvaro-cli: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(err, photo);
    }
    return 0;
}

int RunGrid(const QStringList& args, std::ostream& out, std::ostream& err) {
    QString photo;
    int resolution = 50;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        if (a == QLatin1String("--resolution")) {
            if (i + 1 >= args.size())
                return BadArguments(err, "--resolution needs a value");
            value = args[++i];
        } else if (a.startsWith(QLatin1String("--resolution="))) {
            value = a.mid(13);
        } else if (a.startsWith(QLatin1String("--"))) {
            return BadArguments(err, "unknown option " + a.toStdString());
        } else if (photo.isEmpty()) {
            photo = a;
            continue;
        } else {
            return BadArguments(err, "more than one photo given");
        }
        if (!ParseInt(value, resolution) || resolution < 10 || resolution > 100)
            return BadArguments(err, "the resolution must be a whole number from 10 to 100");
    }
    if (photo.isEmpty())
        return BadArguments(err, "no photo given");
    try {
        const QImage image = LoadPhoto(photo);
        const CellCounts counts = CountCells(ViewOf(image), resolution);
        WriteGridCsv(counts, resolution, out);
    } catch (const KelvaroError& e) {
        err << "kelvaro-cli: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(err, photo);
    }
    return 0;
}

}  // namespace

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
    if (command == QLatin1String("render"))
        return RunRender(args.mid(1), err);
    return BadArguments(err, "unknown command " + command.toStdString());
}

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
