#pragma once
#include <cstdint>

// Which of the about box's nine pictures faces the pointer: 1 to 9, row by
// row from the top left, for a pointer left of / over / right of, and above /
// level with / below the picture's rectangle. The left and top edges belong
// to the rectangle, the right and bottom edges do not.
int AboutPictureFor(std::int32_t mx, std::int32_t my, std::int32_t left, std::int32_t top, std::int32_t width,
                    std::int32_t height);
