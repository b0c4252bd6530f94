#pragma once
// What the command-line tool's commands share: their words, the grid
// options, the photo they read.
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include <QString>
#include <QStringList>

#include "CellLookup.h"
#include "ColorSpace.h"
#include "PhotoLoader.h"
#include "PhotoMarks.h"

// What --help prints, and the usage that follows a complaint about the
// words; both made of the table of commands.
std::string CliHelp();
std::string CliUsage();

// Says what is wrong with the words, then the usage; exit code 2.
int BadArguments(std::ostream& err, const std::string& why);

bool ParseInt(const QString& text, int& value);
bool ParseNumber(const QString& text, double& value);

// A command's words: its photos, the values of its options (each may come
// more than once) and its flags.
struct Arguments {
    QStringList photos;
    std::map<QString, QStringList> values;
    std::set<QString> flags;

    const QString& photo() const { return photos.first(); }
    bool Has(const char* name) const { return values.count(QLatin1String(name)) > 0; }
    bool Flag(const char* name) const { return flags.count(QLatin1String(name)) > 0; }
    QString Last(const char* name) const { return Has(name) ? values.at(QLatin1String(name)).last() : QString(); }
};

// The words after the command's name, by the options the table gives it:
// "--name value" or "--name=value", a short name as its long one, and as
// many photos as it takes. False with the exit code in code when the words
// are off.
bool Parse(const QStringList& args, const char* command, Arguments& parsed, std::ostream& err, int& code);

// The grid every command cuts: --resolution (50 when not given) and --space
// (RGB when not given). What is wrong with them, or null.
const char* GridOptionsError(const Arguments& a, int& resolution, ColorSpace& space);

// --region X,Y,W,H (or the option named), when given; what is wrong with
// its text, or null.
const char* RegionOptionError(const Arguments& a, std::optional<PhotoRegion>& region, const char* name = "--region");

// Cuts each view of the photo to the region, when there is one; the words
// for a region that does not fit the photo, or empty.
std::string CutToRegion(const std::optional<PhotoRegion>& region, const QImage& photo,
                        std::initializer_list<PixelView*> views);

// The lookup of a colour space for the photo's colours, or none for RGB.
const std::uint32_t* LookupOf(ColorSpace space, std::int32_t resolution, const Photo& photo,
                              std::shared_ptr<const CellLookup>& keep);

// The photo's real colours, where its profile makes them other than sRGB.
std::shared_ptr<const RealColours> ColoursOf(const Photo& photo);

// Loads the photo and runs work on it; a photo that cannot be read is exit 1.
int WithPhoto(const QString& photo, std::ostream& err, const std::function<int(const Photo&)>& work);
// The same with the view of its --region (the whole photo without one),
// refused with exit code 2 when the region is off or outside the photo.
int WithRegionOfPhoto(const Arguments& a, std::ostream& err,
                      const std::function<int(const Photo&, const PixelView&)>& work);
