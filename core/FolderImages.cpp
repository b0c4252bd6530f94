/*
 * Splits a folder off a path and lists the photos in a folder as full, sorted paths. FolderOf
 * drops the last separator and ListFolderImages puts it back, so the result of one fits the other.
 */
#include "FolderImages.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QString FolderOf(const QString& path) {
    const qsizetype i = path.lastIndexOf(QDir::separator());
    return i < 0 ? QString() : path.left(i);
}

bool IsListedPhotoName(const QString& name) {
    // right() returns the whole name when it is shorter than asked for; upper case makes the
    // endings match in any case.
    const QString tail4 = name.right(4).toUpper();
    const QString tail5 = name.right(5).toUpper();
    if (name.size() >= 4 &&
        (tail4 == QLatin1String(".JPG") || tail4 == QLatin1String(".BMP") || tail4 == QLatin1String(".PNG") ||
         tail4 == QLatin1String(".GIF")))
        return true;
    return name.size() >= 5 && tail5 == QLatin1String(".JPEG");
}

qsizetype ListFolderImages(const QString& folder, QStringList& list) {
    list.clear();
    const QString prefix = folder + QDir::separator();
    // Plain files only: no folders, and nothing the platform hides.
    QDirIterator it(prefix, QDir::Files | QDir::NoDotAndDotDot);
    QStringList names;
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (IsListedPhotoName(name))
            names.append(name);
    }
    // Names that differ only in case fall back to an exact comparison, so their order does not
    // hang on the order the directory returns them in.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    list.reserve(names.size());
    for (const QString& name : names)
        list.append(prefix + name);
    return list.size();
}
