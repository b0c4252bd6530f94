/*
 * Holds what the commands share: reading the arguments, checking common options, opening a photo
 * and cutting it to a region. A command calls Parse first, then the option checks, and does its
 * work in a function handed to WithPhoto or WithRegionOfPhoto. The checks return a text for
 * BadArguments, or null or an empty string when all is well. Exit code 2 marks faulty arguments; a
 * photo that fails gives 1.
 */
#include "CliSupport.h"

#include <cmath>
#include <new>

#include <QCommandLineParser>
#include <QRegularExpression>

#include "CliTable.h"
#include "Error.h"
#include "Files.h"

// Returns the exit code so that a caller can complain and leave in one statement.
int BadArguments(std::ostream& err, const std::string& why) {
    err << "kelvaro-cli: " << why << "\n" << CliUsage();
    return 2;
}

// On failure value becomes 0, not what it was before, so a caller has to look at the result before
// using it.
bool ParseInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Qt reads "inf" and "nan" as valid numbers. They are turned away here because NaN slips through
// range tests written as "below or above".
bool ParseNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

std::string CliHelp() {
    std::string help(CliHelpIntro);
    for (const CliCommand& command : CliCommands)
        help.append(command.synopsis).append(command.description).append("\n");
    return help.append(CliHelpEnd);
}

std::string CliUsage() {
    std::string usage = "Usage:\n";
    for (const CliCommand& command : CliCommands)
        usage.append(command.synopsis);
    return usage.append("  kelvaro-cli --help\n");
}

// Fills parsed from the command's entry in the table, or returns false with the complaint written
// and code set. The name must be in that table, as the result of the search is used without a
// test.
bool Parse(const QStringList& args, const char* name, Arguments& parsed, std::ostream& err, int& code) {
    const CliCommand& command = *FindCliCommand(name);
    // Qt wants option names without their dashes, while the table has them with: "--cell" becomes
    // "cell".
    auto bare = [](std::string_view option) {
        return QString::fromLatin1(option.data(), qsizetype(option.size())).remove(QRegularExpression("^-+"));
    };
    QCommandLineParser parser;
    // "-o FILE" and "-k=6" as the long options they stand for.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    ForEachCliOption(command, [&](const CliOption& option) {
        QStringList names{bare(option.name)};
        if (!option.alias.empty())
            names.append(bare(option.alias));
        // An empty value name tells Qt that the option takes no value; any other name makes it
        // demand one.
        parser.addOption(QCommandLineOption(names, QString(), option.Flag() ? QString() : bare(option.value)));
    });
    // Qt skips the first entry as the program's name, so one is put in front. parse() is used
    // because process() would print its own message and end the program.
    if (!parser.parse(QStringList{QStringLiteral("kelvaro-cli")} + args)) {
        QString why = parser.errorText();
        // Qt's sentence is fitted to follow "kelvaro-cli: ", with a small first letter and no full
        // stop.
        why[0] = why[0].toLower();
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        code = BadArguments(err, why.toStdString());
        return false;
    }
    ForEachCliOption(command, [&](const CliOption& option) {
        // Stored under the table's full name, dashes included, so that Has("--output") finds the
        // option even when its alias was typed.
        const QString key = QString::fromLatin1(option.name.data(), qsizetype(option.name.size()));
        if (!parser.isSet(bare(option.name)))
            return;
        if (option.Flag())
            parsed.flags.insert(key);
        else
            parsed.values[key] = parser.values(bare(option.name));
    });
    parsed.photos = parser.positionalArguments();
    const int photos = command.photos;
    if (parsed.photos.size() > photos) {
        code = BadArguments(err, photos == 1 ? "more than one photo given" : "more photos given than two");
        return false;
    }
    if (parsed.photos.size() < photos) {
        code = BadArguments(err, photos == 1 || parsed.photos.isEmpty() ? "no photo given" : "only one photo given");
        return false;
    }
    // What the command reads it never writes over: the output would replace its photo.
    const QString output = parsed.Last("--output");
    // The photo to compare with is read too, so it needs the same protection as those given
    // without an option.
    QStringList inputs = parsed.photos;
    if (parsed.Has("--compare"))
        inputs += parsed.values.at(QStringLiteral("--compare"));
    for (const QString& input : inputs)
        if (SameFile(output, input)) {
            err << "kelvaro-cli: " << PathBytes(output).toStdString() << " is the photo " << PathBytes(input).toStdString()
                << " itself: it is left as it is, and nothing is written.\n";
            code = 1;
            return false;
        }
    return true;
}

// Sets both results to their defaults, 50 and rgb, before looking at the options. Callers can
// therefore pass a ColorSpace that has no value yet.
const char* GridOptionsError(const Arguments& a, int& resolution, ColorSpace& space) {
    resolution = 50;
    if (a.Has("--resolution") &&
        !(ParseInt(a.Last("--resolution"), resolution) && resolution >= 10 && resolution <= 100))
        return "the resolution must be a whole number from 10 to 100";
    space = ColorSpace::Rgb;
    if (a.Has("--space")) {
        const auto chosen = ColorSpaceFromId(a.Last("--space").toStdString());
        if (!chosen)
            return "the colour space must be rgb, hsv, lab, oklab, lch or oklch";
        space = *chosen;
    }
    return nullptr;
}

// An empty region with a null result means that the whole photo counts. The name lets compare use
// this for --region-a and --region-b.
const char* RegionOptionError(const Arguments& a, std::optional<PhotoRegion>& region, const char* name) {
    region.reset();
    if (!a.Has(name))
        return nullptr;
    const QStringList parts = a.Last(name).split(QLatin1Char(','));
    PhotoRegion r;
    // The number of parts is tested before any is read, and the && stops at the first that is not
    // a number. "10,20,300,200" passes; "10,20,0,200" has no width and does not.
    if (!(parts.size() == 4 && ParseInt(parts[0], r.X) && ParseInt(parts[1], r.Y) && ParseInt(parts[2], r.Width) &&
          ParseInt(parts[3], r.Height) && !r.IsEmpty()))
        return "the region must be X,Y,W,H: whole numbers, W and H at least 1";
    region = r;
    return nullptr;
}

// Tests the region against the photo's size before touching a view, so a complaint leaves them all
// uncut. An empty string means success, also when there is no region.
std::string CutToRegion(const std::optional<PhotoRegion>& region, const QImage& photo,
                        std::initializer_list<PixelView*> views) {
    if (!region)
        return std::string();
    const PhotoRegion& r = *region;
    if (!r.FitsIn(photo.width(), photo.height()))
        return QStringLiteral("the region %1,%2,%3,%4 is not inside the photo, which is %5 x %6")
            .arg(r.X)
            .arg(r.Y)
            .arg(r.Width)
            .arg(r.Height)
            .arg(photo.width())
            .arg(photo.height())
            .toStdString();
    for (PixelView* view : views)
        *view = CountedPart(*view, r);
    return std::string();
}

std::shared_ptr<const RealColours> ColoursOf(const Photo& photo) {
    return RealColoursOf(photo.info.profile);
}

// The pointer is valid only as long as the caller holds keep. Null means that there is no table,
// and the cell is then worked out from the colour itself, as RunMask does with CellIndex.
const std::uint32_t* LookupOf(ColorSpace space, std::int32_t resolution, const Photo& photo,
                              std::shared_ptr<const CellLookup>& keep) {
    keep = CellLookup::For(space, resolution, ColoursOf(photo), {ViewOf(photo.pixels)});
    return keep ? keep->Table() : nullptr;
}

// The photo lives only until work returns, so whoever needs it longer must copy it. The handlers
// cover work as well as the decoding, and otherwise work's own code is passed on unchanged.
int WithPhoto(const QString& photo, std::ostream& err, const std::function<int(const Photo&)>& work) {
    try {
        return work(DecodePhoto(photo));
    } catch (const KelvaroError& e) {
        err << "kelvaro-cli: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << "kelvaro-cli: cannot read \"" << PathBytes(photo).toStdString() << "\": there is not enough memory.\n";
        return 1;
    }
}

// Reads the region before the photo is decoded, so a badly written one is refused at once. Whether
// it fits can only be told when the photo's size is known.
int WithRegionOfPhoto(const Arguments& a, std::ostream& err,
                      const std::function<int(const Photo&, const PixelView&)>& work) {
    std::optional<PhotoRegion> region;
    if (const char* why = RegionOptionError(a, region))
        return BadArguments(err, why);
    return WithPhoto(a.photo(), err, [&](const Photo& photo) {
        PixelView view = ViewOf(photo.pixels);
        if (const std::string outside = CutToRegion(region, photo.pixels, {&view}); !outside.empty())
            return BadArguments(err, outside);
        return work(photo, view);
    });
}
