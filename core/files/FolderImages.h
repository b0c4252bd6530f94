#pragma once
#include <QString>
#include <QStringList>

// The part of a path before its last separator; empty when there is none
// (or when the only separator is the first character).
QString FolderOf(const QString& path);

// Which photos a folder's list holds: those of the five described endings,
// or every format the program reads.
enum class PhotoNames { Described, Every };

// The endings of camera RAW files LibRaw reads, in capitals: ".RAW" is
// Panasonic's, Leica's and Contax's; the others are of one maker each.
inline const QStringList RawEndings = {
    QStringLiteral(".3FR"), QStringLiteral(".ARI"), QStringLiteral(".ARW"), QStringLiteral(".BAY"),
    QStringLiteral(".CAP"), QStringLiteral(".CR2"), QStringLiteral(".CR3"), QStringLiteral(".CRW"),
    QStringLiteral(".DCR"), QStringLiteral(".DCS"), QStringLiteral(".DNG"), QStringLiteral(".DRF"),
    QStringLiteral(".ERF"), QStringLiteral(".FFF"), QStringLiteral(".IIQ"), QStringLiteral(".K25"),
    QStringLiteral(".KC2"), QStringLiteral(".KDC"), QStringLiteral(".MDC"), QStringLiteral(".MEF"),
    QStringLiteral(".MFW"), QStringLiteral(".MOS"), QStringLiteral(".MRW"), QStringLiteral(".NEF"),
    QStringLiteral(".NRW"), QStringLiteral(".ORF"), QStringLiteral(".ORI"), QStringLiteral(".PEF"),
    QStringLiteral(".PTX"), QStringLiteral(".PXN"), QStringLiteral(".QTK"), QStringLiteral(".RAF"),
    QStringLiteral(".RAW"), QStringLiteral(".RDC"), QStringLiteral(".RW2"), QStringLiteral(".RWL"),
    QStringLiteral(".SR2"), QStringLiteral(".SRF"), QStringLiteral(".SRW"), QStringLiteral(".STI"),
    QStringLiteral(".X3F")};
// The endings of the other formats read beyond the five described ones.
inline const QStringList MoreEndings = {QStringLiteral(".TIF"),  QStringLiteral(".TIFF"), QStringLiteral(".WEBP"),
                                        QStringLiteral(".HEIC"), QStringLiteral(".HEIF"), QStringLiteral(".HIF"),
                                        QStringLiteral(".AVIF"), QStringLiteral(".JXL")};

bool IsRawName(const QString& name);

// True for names ending in .JPG, .JPEG, .BMP, .PNG or .GIF in any letter
// case; with Every, also in one of the endings above.
bool IsListedPhotoName(const QString& name, PhotoNames names = PhotoNames::Described);

// Replaces list with folder + separator + name for every plain, visible photo
// file of the folder, names ordered ignoring letter case (ties by exact name);
// returns the count. A folder that cannot be listed gives an empty list.
qsizetype ListFolderImages(const QString& folder, QStringList& list, PhotoNames names = PhotoNames::Described);

// The open dialog's filters, as photo programs offer them: every photo the
// program reads, one filter a format family, and every file.
QStringList PhotoFileFilters();
inline const QString AllFilesFilter = QStringLiteral("All files (*)");
