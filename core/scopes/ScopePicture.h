#pragma once
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>

#include "ScopeBins.h"
#include "ScopeGuides.h"
#include "ScopeSet.h"

// How a scope is drawn: which, its plane, its scale, and (histogram) its counts' scale.
struct ScopeLook {
    ScopeKind kind = ScopeKind::Vectorscope;
    bool logarithmic = false;
    int scale = 1;  // 1, or 2 for a picture of twice the size
};

// Where a scope's bins lie in its picture (at 1x): across x up bins in
// plot, or in panels side by side; the first bin's keys.
struct ScopeFrame {
    QSize size;
    QRectF plot;
    int panels = 1;
    int across = 256, up = 256;
    int firstX = 0, firstY = 0;
    // The rectangle of a bin (key x, key y) in panel p.
    QRectF BinRect(int p, int x, int y) const;
    QRectF Panel(int p) const;
};
ScopeFrame FrameOf(ScopeKind kind, int columns);

// The picture of a scope of A's set (and B's, in a second colour, while
// comparing); photo: the triangle of A's own profile, where it has one.
QImage DrawScope(const ScopeLook& look, const ScopeSet& a, const ScopeSet* b,
                 const scopeguides::Triangle* photo = nullptr);

// The second colour, B's, and the pointer's mark.
inline constexpr QRgb ScopeColourB = 0xFFFF9628u;

// Where a colour shows on a scope (at 1x): its keys, and on the waveforms
// its column (-1 where it is not over the picture: nothing shows there).
std::vector<QPointF> PointsOf(ScopeKind kind, const ScopeFrame& frame, const ColourKeys& keys, Argb colour,
                              int column);

// The colours of the pixels whose point on the scope lies in rect (at 1x):
// a bin counts where its centre lies inside. A bit a colour (colour >> 6,
// bit colour & 63), 2^24 bits.
std::vector<std::uint64_t> ColoursWithin(ScopeKind kind, const QRectF& rect, const PixelView& picture,
                                         const RealColours* colours, int columns, bool oklab);
