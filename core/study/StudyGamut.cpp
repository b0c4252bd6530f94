#include "Study.h"

#include "ImageView.h"

void Study::SetGamutWarning(bool on) {
    gamutWarning_ = on;
    CountOutside();
    emit GamutChanged();
}

QString Study::GamutText() const {
    const auto verdict = Verdict(Side::A);
    if (!verdict)
        return QString();
    const GamutFigures f = verdict->Figures(a_.Picture());
    return QStringLiteral("Outside %1: %2% of the pixels, ΔE00 mean %3, max %4")
        .arg(gamut_->Name(), QString::number(f.ShareOutside(), 'f', 2), QString::number(f.meanDeltaE, 'f', 2),
             QString::number(f.maxDeltaE, 'f', 2));
}
