#pragma once
#include <QString>

// The folder of a program file's full path: everything before the last
// separator; the root keeps its separator.
QString FolderOfProgram(const QString& programPath);
