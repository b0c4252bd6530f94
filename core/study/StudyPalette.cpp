/*
 * Counts photo A's distinct colours and derives the palette and its swatches from them, so
 * CountDistinct has to run before FindMainColours.
 */
#include "Study.h"

bool Study::DistinctIsCurrent() const {
    return a_.Path == distinctOf_ && a_.Region == distinctRegion_ && a_.Pixels.cacheKey() == distinctImage_;
}

void Study::CountDistinct() {
    distinct_ = a_.Loaded() ? ::CountDistinct(a_.Picture(), a_.Colours().get()) : DistinctColours();
    distinctOf_ = a_.Path;
    distinctRegion_ = a_.Region;
    distinctImage_ = a_.Pixels.cacheKey();
    // The old palette was made from the counts just replaced, so its swatches no longer fit.
    palette_ = Palette();
}

void Study::FindMainColours(int size) { palette_ = ::MainColours(distinct_, size); }

std::vector<Argb> Study::SwatchColours(int swatch) const {
    if (swatch < 0 || swatch >= int(palette_.swatches.size()))
        return {};
    return ColoursOf(distinct_, palette_, swatch);
}
