/*
 * Runs the command named by the first argument and turns its outcome into an exit code. RunCli
 * hands the arguments to RunCommand, which answers a call for help or passes what follows the
 * command's name to that command. Results go to out and complaints to err, so the two can be
 * redirected apart. Once the command has returned, out is flushed and tested, and a failed write
 * replaces the command's code with 1.
 */
#include "Cli.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "ChromaBeyond.h"
#include "CliCommands.h"
#include "CliSupport.h"
#include "CliTable.h"
#include "ColorCount.h"
#include "FileWriter.h"
#include "GridCsv.h"
#include "PhotoMarks.h"

namespace {

int RunGrid(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "grid", a, err, code))
        return code;
    int resolution = 50;
    ColorSpace space;
    if (const char* why = GridOptionsError(a, resolution, space))
        return BadArguments(err, why);
    return WithRegionOfPhoto(a, err, [&](const Photo& photo, const PixelView& view) {
        std::shared_ptr<const CellLookup> lookup;
        // lookup owns the table that LookupOf returns a bare pointer into, so it is declared
        // outside the call and outlives the count.
        WriteGridCsv(CountCells(view, resolution, 0, LookupOf(space, resolution, photo, lookup)), resolution, out, space);
        // The note goes to err to keep the CSV on out free of other text, and the exit code stays
        // 0.
        if (const std::uint64_t beyond = PixelsBeyondChroma(view, space, ColoursOf(photo).get()))
            err << "kelvaro-cli: " << beyond << " pixels lie beyond the greatest chroma, in the outermost ring\n";
        return 0;
    });
}

int RunInfo(const QStringList& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    int code = 0;
    if (!Parse(args, "info", a, err, code))
        return code;
    return WithPhoto(a.photo(), err, [&](const Photo& photo) {
        const PhotoInfo& info = photo.info;
        out << "format: " << info.format.toStdString() << "\n"
            << "size: " << photo.pixels.width() << " x " << photo.pixels.height() << "\n"
            << "bit depth: " << info.bitDepth << "\n"
            << "orientation: " << info.orientation << "\n"
            << "profile: " << info.profile->StatusText().toStdString() << "\n";
        return 0;
    });
}

int RunCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    // Looked for anywhere in the line and before the command is chosen, so "grid --help" prints
    // the help without needing a photo.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << CliHelp();
        return 0;
    }
    if (args.isEmpty())
        return BadArguments(err, "no command given");
    const QString command = args.first();
    if (command == QLatin1String("grid"))
        return RunGrid(args.mid(1), out, err);
    if (command == QLatin1String("mask"))
        return RunMask(args.mid(1), err);
    if (command == QLatin1String("cells"))
        return RunCells(args.mid(1), out, err);
    if (command == QLatin1String("compare"))
        return RunCompare(args.mid(1), out, err);
    if (command == QLatin1String("palette"))
        return RunPalette(args.mid(1), out, err);
    if (command == QLatin1String("gamut"))
        return RunGamut(args.mid(1), out, err);
    if (command == QLatin1String("scope"))
        return RunScope(args.mid(1), out, err);
    if (command == QLatin1String("render"))
        return RunRender(args.mid(1), err);
    if (command == QLatin1String("info"))
        return RunInfo(args.mid(1), out, err);
    return BadArguments(err, "unknown command " + command.toStdString());
}

}  // namespace

int RunCli(const QStringList& args, std::ostream& out, std::ostream& err) {
    int code = 0;
    try {
        code = RunCommand(args, out, err);
    } catch (const std::bad_alloc&) {
        // WithPhoto reports a shortage during its own work; this catches one outside it, as while
        // the arguments are parsed.
        err << "kelvaro-cli: there is not enough memory for this.\n";
        return 1;
    }
    // A full disk or a closed pipe must not pass for success. A write that
    // failed already left its errno; otherwise the flush tells.
    int error = errno;
    // errno is cleared first so that a reason left by some earlier call is not blamed on the
    // flush. If it is still 0 after a failure, the message gives no reason in brackets.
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
