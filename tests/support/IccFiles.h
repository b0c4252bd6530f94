#pragma once
// ICC profiles the tests make with LittleCMS.
#include <QByteArray>
#include <QString>

namespace iccfiles {

// The profile's bytes, and the profile closed.
QByteArray Saved(void* profile);
// An RGB profile of the same colours as the matrix profile given, but kept
// as a table (an AToB0 lookup into CIELAB of 33 points a side).
QByteArray AsTable(const QByteArray& matrixProfile, const QString& description);
// A grey profile of D50's white and the curve Y = v^gamma.
QByteArray Grey(double gamma, const QString& description);
// An RGB matrix profile wider than Rec. 2020 (a wide-gamut editing space's
// primaries, D50, gamma 1.8): its green and blue lie beyond any display's.
QByteArray Wide(const QString& description);
// A CMYK profile (a lookup into CIELAB) of inks unlike the plain formula's:
// dots that spread, inks that take some of each other's light, a black that
// is not quite black.
QByteArray Cmyk(const QString& description);

// A printer's CMYK profile with tables both ways (AToB0 and BToA0), of a
// gamut well within sRGB's.
QByteArray PrinterCmyk(const QString& description);

}  // namespace iccfiles
