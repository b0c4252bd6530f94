/*
 * Turns navigation commands into list indexes; a move past either end gives nothing, and the slide
 * show starts over by asking for First.
 */
#include "Navigation.h"

std::optional<std::int32_t> NavigationTarget(NavigationCommand command, std::int32_t currentIndex,
                                             std::int64_t count) {
    switch (command) {
    case NavigationCommand::Previous:
        if (currentIndex > 0)
            return currentIndex - 1;
        break;
    case NavigationCommand::Next:
        // From an index of -1 this moves to 0 if the list has entries.
        if (currentIndex < count - 1)
            return currentIndex + 1;
        break;
    case NavigationCommand::First:
        if (count > 0)
            return 0;
        break;
    case NavigationCommand::Last:
        if (count > 0)
            return static_cast<std::int32_t>(count - 1);
        break;
    case NavigationCommand::Update:
        if (count > 0)
            return currentIndex;
        break;
    }
    return std::nullopt;
}

NavigationCommand SlideShowStep(std::int32_t currentIndex, std::int64_t count) {
    return currentIndex < count - 1 ? NavigationCommand::Next : NavigationCommand::First;
}

std::int32_t SlideShowInterval(double timeoutSeconds) {
    // The cast comes first and drops the fraction: 2.9 gives 2000, 0.5 gives 0.
    return static_cast<std::int32_t>(timeoutSeconds) * 1000;
}
