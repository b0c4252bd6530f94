#include "Study.h"

#include "ImageView.h"

void Study::SetGamutWarning(bool on) {
    gamutWarning_ = on;
    emit GamutChanged();
}

std::shared_ptr<const GamutVerdict> Study::Verdict(Side side) const {
    const StudiedPhoto& photo = Photo(side);
    if (!gamut_ || !photo.Loaded())
        return nullptr;
    const qint64 key = photo.Pixels.cacheKey();
    for (const auto& [pixels, target, verdict] : verdicts_)
        if (pixels == key && target == gamut_.get())
            return verdict;
    // The whole photo: a region moved needs no second verdict.
    auto verdict = JudgePhoto(ViewOf(photo.Pixels), photo.Profile, *gamut_);
    verdicts_.insert(verdicts_.begin(), {key, gamut_.get(), verdict});
    // Both photos of a comparison.
    if (verdicts_.size() > 2)
        verdicts_.pop_back();
    return verdict;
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
