/*
 * Hands out each side's scopes from a slot that also records what they were made of;
 * ScopesAreCurrent compares that record with the photo and settings, and Scopes refills the slot
 * when they differ.
 */
#include "Study.h"

bool Study::ScopesAreCurrent(Side side) const {
    const StudiedPhoto& photo = Photo(side);
    const ScopesOf& s = scopes_[side == Side::A ? 0 : 1];
    return s.set && s.path == photo.Path && s.image == photo.Pixels.cacheKey() && s.region == photo.Region &&
           s.oklab == VectorscopeInOklab(settings_.Space);
}

std::shared_ptr<const ScopeSet> Study::Scopes(Side side) {
    const StudiedPhoto& photo = Photo(side);
    ScopesOf& s = scopes_[side == Side::A ? 0 : 1];
    if (!photo.Loaded())
        return nullptr;
    if (!ScopesAreCurrent(side)) {
        emit WorkStarted(QStringLiteral("Drawing the scopes"));
        // Its destructor sends WorkEnded on leaving the block, even when the drawing throws.
        struct Ended {
            Study* study;
            ~Ended() { emit study->WorkEnded(); }
        } ended{this};
        // Emptied first, so that if the drawing throws, the slot reads as not current and the next
        // call draws again.
        s.set.reset();
        s.set = std::make_shared<const ScopeSet>(
            ScopeSetOf(photo.Picture(), photo.Colours().get(), 256, VectorscopeInOklab(settings_.Space)));
        s.path = photo.Path;
        s.image = photo.Pixels.cacheKey();
        s.region = photo.Region;
        s.oklab = VectorscopeInOklab(settings_.Space);
    }
    return s.set;
}
