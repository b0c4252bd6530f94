#include "Cli.h"

#include <iostream>

#include "ColorCount.h"
#include "Error.h"
#include "GridCsv.h"
#include "PhotoLoader.h"

namespace {

const char* const Usage =
    "Usage:\n"
    "  kelvaro-cli grid PHOTO [--resolution N]\n"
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
    "Exit codes: 0 done, 1 the photo could not be read, 2 bad arguments.\n";

int BadArguments(std::ostream& err, const std::string& why) {
    err << "kelvaro-cli: " << why << "\n" << Usage;
    return 2;
}

bool ParseInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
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
        out.flush();
    } catch (const KelvaroError& e) {
        err << "kelvaro-cli: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunCli(const QStringList& args, std::ostream& out, std::ostream& err) {
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << Help;
        return 0;
    }
    if (args.isEmpty())
        return BadArguments(err, "no command given");
    const QString command = args.first();
    if (command == QLatin1String("grid"))
        return RunGrid(args.mid(1), out, err);
    return BadArguments(err, "unknown command " + command.toStdString());
}
