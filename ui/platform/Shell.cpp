/*
 * Both functions build a QUrl, from a path or an address, for QDesktopServices.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpenFile(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void ShellOpenUrl(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }
