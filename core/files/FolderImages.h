#pragma once
#include <QString>
#include <QStringList>

// The part of a path before its last separator; empty when there is none
// (or when the only separator is the first character).
QString FolderOf(const QString& path);

// True for names ending in .JPG, .JPEG, .BMP, .PNG or .GIF in any letter case.
bool IsListedPhotoName(const QString& name);

// Replaces list with folder + separator + name for every plain, visible photo
// file of the folder, names ordered ignoring letter case (ties by exact name);
// returns the count. A folder that cannot be listed gives an empty list.
qsizetype ListFolderImages(const QString& folder, QStringList& list);
