#include "CliSupport.h"

#include <cmath>
#include <new>

#include "Error.h"
#include "Files.h"

int BadArguments(std::ostream& err, const std::string& why) {
    err << "kelvaro-cli: " << why << "\n" << CliUsage;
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

bool Parse(const QStringList& args, const QStringList& valued, const QStringList& flags,
           const std::map<QString, QString>& aliases, Arguments& parsed, std::ostream& err, int& code, int photos) {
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
        if (parsed.photos.size() == photos) {
            code = BadArguments(err, photos == 1 ? "more than one photo given" : "more photos given than two");
            return false;
        }
        parsed.photos.append(word);
    }
    if (parsed.photos.size() < photos) {
        code = BadArguments(err, photos == 1 || parsed.photos.isEmpty() ? "no photo given" : "only one photo given");
        return false;
    }
    return true;
}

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

const char* RegionOptionError(const Arguments& a, std::optional<PhotoRegion>& region, const char* name) {
    region.reset();
    if (!a.Has(name))
        return nullptr;
    const QStringList parts = a.Last(name).split(QLatin1Char(','));
    PhotoRegion r;
    if (!(parts.size() == 4 && ParseInt(parts[0], r.X) && ParseInt(parts[1], r.Y) && ParseInt(parts[2], r.Width) &&
          ParseInt(parts[3], r.Height) && !r.IsEmpty()))
        return "the region must be X,Y,W,H: whole numbers, W and H at least 1";
    region = r;
    return nullptr;
}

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

const std::uint32_t* LookupOf(ColorSpace space, std::int32_t resolution, const Photo& photo,
                              std::shared_ptr<const CellLookup>& keep) {
    keep = CellLookup::For(space, resolution, ColoursOf(photo));
    return keep ? keep->Table() : nullptr;
}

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
