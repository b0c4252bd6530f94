// kelvaro-cli render: the 3D window's view drawn into a PNG, without a display.
#include <algorithm>
#include <cmath>
#include <optional>

#include "AidPictures.h"
#include "CliCommands.h"
#include "CliSupport.h"
#include "CompareScene.h"
#include "GamutMesh.h"
#include "Files.h"
#include "OffscreenRenderer.h"
#include "SceneBuild.h"
#include "ViewAids.h"

// Settles the options first, then reads the photo to compare with, then the photo itself, and only
// then builds the scene, draws it and paints the aids over the picture. A mistake in the options
// is thus reported before the main photo is decoded.
int RunRender(const QStringList& args, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "render", a, err, code))
        return code;
    if (a.Flag("--difference") && !a.Has("--compare"))
        return BadArguments(err, "--difference draws a comparison: give the other photo with --compare B");
    RebuildSettings settings;
    if (const char* why = GridOptionsError(a, settings.Resolution, settings.Space))
        return BadArguments(err, why);
    settings.UseCubes = a.Flag("--cubes") ? 1 : 0;
    // ParseNumber refuses infinities and NaN. A NaN would otherwise pass this test, since it is
    // neither below 0 nor above 100.
    if (a.Has("--scale") && (!ParseNumber(a.Last("--scale"), settings.Scale) || settings.Scale < 0 || settings.Scale > 100))
        return BadArguments(err, "the scale must be a number from 0 to 100");
    QSize size(1188, 900);
    if (a.Has("--size")) {
        const QStringList wh = a.Last("--size").split(QLatin1Char('x'));
        int w = 0, h = 0;
        // The number of parts is tested first, so wh[0] and wh[1] are read only when both exist.
        // "1188x900" gives 1188 and 900, while "1188" is one part and is refused.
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
    // "none" is set apart before the grey is parsed, as it is not a number. The colour then stays
    // white and the transparent flag goes to the renderer beside it.
    const bool transparent = a.Last("--background") == QLatin1String("none");
    if (a.Has("--background") && !transparent) {
        int grey = -1;
        if (!ParseInt(a.Last("--background"), grey) || grey < 0 || grey > 255)
            return BadArguments(err, "the background must be a grey from 0 to 255, or none");
        background = GreyOf(grey);
    }
    const bool fit = a.Flag("--fit");
    AidSubject aids;
    aids.Names = a.Flag("--frame");
    aids.Legend = a.Flag("--legend");
    if (a.Last("--output").isEmpty())
        return BadArguments(err, "no output given (-o OUT.png)");

    // The photo compared with, when there is one: read before A, and kept.
    std::optional<Photo> compared;
    // The photo is copied out because WithPhoto's own one is gone when the call returns. QImage
    // shares its data between copies, so this does not double the pixels.
    if (a.Has("--compare")) {
        const int read = WithPhoto(a.Last("--compare"), err, [&](const Photo& photo) {
            compared = photo;
            return 0;
        });
        // WithPhoto has already written why the photo could not be read; only its code is left to
        // pass on.
        if (read != 0)
            return read;
    }
    std::shared_ptr<const GamutTarget> gamut;
    if (a.Has("--gamut")) {
        if (!(gamut = TargetOption(a, "--gamut", err, code)))
            return code;
        if (!SpaceDrawsGamut(settings.Space))
            return BadArguments(err, "--gamut is drawn in the spaces lab, oklab, lch and oklch");
    }
    return WithPhoto(a.photo(), err, [&](const Photo& photo) {
        ColorGrid grid;
        grid.SetPlaceholder();
        SceneModel scene;
        std::int32_t builtCubes = 0;
        // Must come before the scene is built: the comparison takes photo A's colours from here,
        // and the plain scene gets them through the settings.
        settings.Colours = ColoursOf(photo);
        const QImage shownImage = ShownColours(photo);
        const PixelView shown = ViewOf(shownImage);
        const auto report = [&](const QString& text) { err << "kelvaro-cli: " << text.toStdString() << "\n"; };
        if (compared) {
            const QImage shownB = ShownColours(*compared);
            RebuildComparisonScene(grid, scene, builtCubes, {ViewOf(photo.pixels), shown, settings.Colours},
                                   {ViewOf(compared->pixels), ViewOf(shownB), ColoursOf(*compared)}, settings,
                                   a.Flag("--difference") ? ComparisonView::Difference : ComparisonView::Both, report);
        } else {
            RebuildColorScene(grid, scene, builtCubes, ViewOf(photo.pixels), settings, report, nullptr, &shown);
        }
        // Set before FitWholeBox, which is handed the scene and should find it turned as it will
        // be drawn.
        scene.Dummy1.RotationAngle = rotation;
        if (fit) {
            const BoxFit box = FitWholeBox(scene, size.width(), size.height());
            scene.Dummy1.Position = {float(box.ShiftX), float(box.ShiftY), float(box.Distance)};
        }
        if (aids.Names)
            scene.Frame = FrameEdges();
        if (gamut)
            scene.Gamut = GamutMesh(*gamut, settings.Space);
        OffscreenRenderer renderer;
        QImage picture;
        // If the renderer cannot start, picture stays null, so a failed start and a failed drawing
        // share the complaint below.
        if (renderer.Initialize(QSize(1, 1)))
            picture = renderer.Picture(scene, size, background, transparent);
        if (picture.isNull()) {
            err << "kelvaro-cli: cannot draw \"" << PathBytes(a.photo()).toStdString()
                << "\": " << renderer.error().toStdString() << "\n";
            return 1;
        }
        // The aids are told what was really built, through builtCubes, and not what --cubes asked
        // for. Their lettering grows with the height in whole steps: 900 gives 1, 1800 gives 2,
        // and 300 rounds to 0 and is raised to 1.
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

