#pragma once
#include <QString>

// The folder of a program file's full path: everything before the last
// separator; the root keeps its separator.
QString FolderOfProgram(const QString& programPath);

// The manual that Help > Manual opens: Kelvaro.chm in the program's folder
// where there is one, else the program's own HTML manual beside the program
// (a build) or where it is installed (PREFIX/share/kelvaro beside
// PREFIX/bin); empty when there is none.
QString FindManual(const QString& appDir);

inline const QString ManualFileName = QStringLiteral("kelvaro-manual.html");
