/*
 * Tells photos from other files by the ending of the name alone, without reading their contents,
 * and lists a folder's photos as full paths in a stable order. The listing passes each visible
 * directory entry through the name test, which falls back on the shared ending tables for the
 * wider set, and then checks that the entry is a plain file. The dialog filters come from a family
 * table of their own that borrows only the RAW endings, so an ending added to MoreEndings must be
 * added there too.
 */
#include "FolderImages.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>

#include "Files.h"

QString FolderOf(const QString& path) {
    const qsizetype i = path.lastIndexOf(QDir::separator());
    return i < 0 ? QString() : path.left(i);
}

namespace {

// Only the name is put in capitals, so an ending with a small letter in it would never match.
bool EndsInOneOf(const QString& name, const QStringList& endings) {
    for (const QString& ending : endings)
        if (name.size() >= ending.size() && name.right(ending.size()).toUpper() == ending)
            return true;
    return false;
}

}  // namespace

bool IsRawName(const QString& name) { return EndsInOneOf(name, RawEndings); }

bool IsListedPhotoName(const QString& name, PhotoNames names) {
    const QString tail4 = name.right(4).toUpper();
    const QString tail5 = name.right(5).toUpper();
    if (name.size() >= 4 &&
        (tail4 == QLatin1String(".JPG") || tail4 == QLatin1String(".BMP") || tail4 == QLatin1String(".PNG") ||
         tail4 == QLatin1String(".GIF")))
        return true;
    // The four-letter tail of "a.jpeg" is "JPEG", without the dot, so this ending needs the longer
    // tail.
    if (name.size() >= 5 && tail5 == QLatin1String(".JPEG"))
        return true;
    return names == PhotoNames::Every && (EndsInOneOf(name, MoreEndings) || IsRawName(name));
}

qsizetype ListFolderImages(const QString& folder, QStringList& list, PhotoNames photoNames) {
    list.clear();
    const QString prefix = folder + QDir::separator();
    // Names are bytes: one that is not UTF-8 must still name its file.
    DIR* listing = ::opendir(PathBytes(prefix).constData());
    if (!listing)
        return 0;
    QStringList names;
    while (const dirent* entry = ::readdir(listing)) {
        // Nothing the platform hides (dot-files, and so . and ..).
        if (entry->d_name[0] == '.')
            continue;
        const QString name = PathFromBytes(QByteArray(entry->d_name));
        if (!IsListedPhotoName(name, photoNames))
            continue;
        // Plain files only, links followed: no folders, devices or pipes.
        struct stat s {};
        // DT_REG spares a stat call; links and entries of unknown type are looked up by their raw
        // bytes, and a link to nothing fails there and is left out.
        if (entry->d_type == DT_REG || (::fstatat(::dirfd(listing), entry->d_name, &s, 0) == 0 && S_ISREG(s.st_mode)))
            names.append(name);
    }
    ::closedir(listing);
    // "a.jpg" and "A.jpg" tie without case, and the exact comparison then puts "A.jpg" first,
    // whatever order readdir gave.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    list.reserve(names.size());
    for (const QString& name : names)
        list.append(prefix + name);
    return list.size();
}

QStringList PhotoFileFilters() {
    const struct {
        const char* family;
        QStringList endings;
    } families[] = {
        {"JPEG", {QStringLiteral(".JPG"), QStringLiteral(".JPEG")}},
        {"PNG", {QStringLiteral(".PNG")}},
        {"BMP", {QStringLiteral(".BMP")}},
        {"GIF", {QStringLiteral(".GIF")}},
        {"WebP", {QStringLiteral(".WEBP")}},
        {"TIFF", {QStringLiteral(".TIF"), QStringLiteral(".TIFF")}},
        {"HEIF and AVIF", {QStringLiteral(".HEIC"), QStringLiteral(".HEIF"), QStringLiteral(".HIF"), QStringLiteral(".AVIF")}},
        {"JPEG XL", {QStringLiteral(".JXL")}},
        {"Camera RAW", RawEndings},
    };
    // Both letter cases: some dialogs match names as they are written.
    auto patterns = [](const QStringList& endings) {
        // ".JPG" and ".JPEG" become "*.jpg *.JPG *.jpeg *.JPEG"; mixed case such as ".Jpg" gets no
        // pattern.
        QStringList out;
        for (const QString& ending : endings)
            out << QLatin1Char('*') + ending.toLower() << QLatin1Char('*') + ending;
        return out.join(QLatin1Char(' '));
    };
    QStringList every, filters;
    for (const auto& f : families) {
        every += f.endings;
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(f.family), patterns(f.endings));
    }
    // Built after the loop, once every family's endings are gathered, yet put first in the list.
    filters.prepend(QStringLiteral("Photos (%1)").arg(patterns(every)));
    filters << AllFilesFilter;
    return filters;
}
