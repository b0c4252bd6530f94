#pragma once
#include <QPainter>
#include <QString>

#include "ScopePicture.h"

// "Clipped: 1.2% at 255 in R, 0.4% at 0 in B": the pixels at either end of
// each channel of the file, largest first; "Clipped: none" without any.
QString ClippedText(const ScopeSet& set);

// The histogram's curves into its frame: R, G and B of the file and L* of
// the real colour, the counts linear or logarithmic; B's dashed.
void DrawHistogram(QPainter& painter, const ScopeFrame& frame, const ScopeLook& look, const ScopeSet& a,
                   const ScopeSet* b);
