/*
 * Keeps the gamut warning's switch and colour, each change told by GamutChanged, and puts the
 * figures held for photo A into words.
 */
#include "Study.h"

#include "ImageView.h"

void Study::SetGamutWarning(bool on) {
    gamutWarning_ = on;
    OutlineOutside();
    emit GamutChanged();
}

void Study::SetGamutWarningColour(Argb colour) {
    // Alpha is forced to full: 0x00808080 is kept as 0xFF808080.
    gamutWarningColour_ = 0xFF000000u | colour;
    emit GamutChanged();
}

QString Study::GamutText() const {
    if (!gamut_ || gamutFigures_.pixels == 0)
        return QString();
    const GamutFigures& f = gamutFigures_;
    return QStringLiteral("Outside %1: %2% of the pixels, ΔE00 mean %3, max %4")
        .arg(gamut_->Name(), QString::number(f.ShareOutside(), 'f', 2), QString::number(f.meanDeltaE, 'f', 2),
             QString::number(f.maxDeltaE, 'f', 2));
}
