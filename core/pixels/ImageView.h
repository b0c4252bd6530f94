#pragma once
#include <QImage>

#include "PixelView.h"

// The pixels of a 32-bit ARGB picture in place, without a copy; none for a null picture.
PixelView ViewOf(const QImage& argb32);
