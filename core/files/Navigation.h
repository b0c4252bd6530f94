#pragma once
#include <cstdint>
#include <optional>

enum class NavigationCommand { Previous, Next, First, Last, Update };

// The images-list index a navigation command moves to, or nothing when it
// cannot act (no wrap-around).
std::optional<std::int32_t> NavigationTarget(NavigationCommand command, std::int32_t currentIndex,
                                             std::int64_t count);

// The slide show's step: Next while there is a next photo, else First.
NavigationCommand SlideShowStep(std::int32_t currentIndex, std::int64_t count);

// Form3's time-out in whole seconds as the slide-show timer's interval.
std::int32_t SlideShowInterval(double timeoutSeconds);
