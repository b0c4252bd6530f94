#pragma once
#include <QString>

// Asks the desktop to open a local file or a web address with its registered
// viewer; the outcome is not looked at.
void ShellOpenFile(const QString& path);
void ShellOpenUrl(const QString& address);
