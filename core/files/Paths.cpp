/*
 * Cuts a program's path at its last slash and looks for the manual around a folder, both answering
 * in native separators or with an empty string.
 */
#include "Paths.h"

#include <QDir>
#include <QFileInfo>

QString FolderOfProgram(const QString& programPath) {
    const QString path = QDir::fromNativeSeparators(programPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return QDir::toNativeSeparators(path.left(slash));
}

QString FindManual(const QString& appDir) {
    const QDir dir(appDir);
    // The first that is a file wins; a folder of that name is passed over.
    for (const QString& candidate : {dir.filePath(QStringLiteral("Kelvaro.chm")), dir.filePath(ManualFileName),
                                     dir.filePath(QStringLiteral("../share/kelvaro/") + ManualFileName)})
        if (QFileInfo(candidate).isFile())
            return QDir::toNativeSeparators(QDir::cleanPath(candidate));
    return QString();
}
