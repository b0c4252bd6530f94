/*
 * Cuts a path at its last separator, searching with forward slashes and returning native ones; no
 * separator gives an empty string.
 */
#include "Paths.h"

#include <QDir>

QString FolderOfProgram(const QString& programPath) {
    const QString path = QDir::fromNativeSeparators(programPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return QDir::toNativeSeparators(path.left(slash));
}
