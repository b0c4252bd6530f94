/*
 * Draws the histogram scope and words its note on clipped pixels. DrawHistogram lays down the
 * value grid first, then the curves of set A, then those of B if there is one, and last the
 * captions. DrawCurves scales a set by that set's own largest count, so the heights of A and B are
 * shares of their own peaks and not counts to compare directly.
 */
#include "ScopeHistogram.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

// L* has 101 values, yet its row in the table is 256 entries long like the others, which is why
// the index is channel * 256 + v for all four.
struct Curve {
    int channel, values;  // 0..3 (L), 256 or 101
    QColor colour;
};
const Curve Curves[] = {{0, 256, QColor(255, 70, 70)}, {1, 256, QColor(70, 220, 70)},
                        {2, 256, QColor(90, 120, 255)}, {3, 101, QColor(230, 230, 230)}};

// Gives 0 to 1. With a peak of 999, a count of 9 stands at 0.009 linear but at a third
// logarithmic. log1p keeps an empty bin at 0, and the test avoids 0 / 0 for an empty table.
double Height(std::uint64_t n, std::uint64_t most, bool logarithmic) {
    if (most == 0)
        return 0;
    return logarithmic ? std::log1p(double(n)) / std::log1p(double(most)) : double(n) / double(most);
}

void DrawCurves(QPainter& painter, const QRectF& plot, const ScopeSet& s, bool logarithmic, bool dashed) {
    // One scale for all four, so that the channels can be set against each other.
    std::uint64_t most = 0;
    for (const std::uint64_t n : s.histogram)
        most = std::max(most, n);
    for (const Curve& c : Curves) {
        QPolygonF line;
        line << QPointF(plot.left(), plot.bottom());
        for (int v = 0; v < c.values; ++v) {
            // A value is a flat step, and the 101 steps of L* fill the same width as the 256 of a
            // channel.
            const double x0 = plot.left() + v * plot.width() / c.values, x1 = x0 + plot.width() / c.values;
            const double y = plot.bottom() - plot.height() * Height(s.histogram[std::size_t(c.channel * 256 + v)], most, logarithmic);
            line << QPointF(x0, y) << QPointF(x1, y);
        }
        line << QPointF(plot.right(), plot.bottom());
        QColor fill = c.colour;
        fill.setAlpha(c.channel == 3 || dashed ? 0 : 70);
        painter.setBrush(fill);
        painter.setPen(QPen(c.colour, 1, dashed ? Qt::DashLine : Qt::SolidLine));
        painter.drawPolygon(line);
    }
}

}  // namespace

QString ClippedText(const ScopeSet& s) {
    static const char Names[] = {'R', 'G', 'B'};
    std::vector<std::tuple<std::uint64_t, int, int>> ends;  // pixels, end, channel
    for (int c = 0; c < 3; ++c)
        for (const int end : {0, 255})
            if (const std::uint64_t n = s.histogram[std::size_t(c * 256 + end)])
                ends.emplace_back(n, end, c);
    if (ends.empty() || s.pixels == 0)
        return QStringLiteral("Clipped: none");
    // Being stable, the sort leaves equal counts in the order R, G, B, with 0 before 255. A pixel
    // clipped in two channels counts in both entries, so the shares may add up to more than the
    // clipped part of the picture.
    std::stable_sort(ends.begin(), ends.end(), [](const auto& l, const auto& r) { return std::get<0>(l) > std::get<0>(r); });
    QStringList parts;
    for (const auto& [n, end, c] : ends)
        parts << QStringLiteral("%1% at %2 in %3")
                     .arg(QString::number(100.0 * double(n) / double(s.pixels), 'f', 1))
                     .arg(end)
                     .arg(QLatin1Char(Names[c]));
    return QStringLiteral("Clipped: ") + parts.join(QStringLiteral(", "));
}

void DrawHistogram(QPainter& painter, const ScopeFrame& f, const ScopeLook& look, const ScopeSet& a, const ScopeSet* b) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor lines(90, 90, 90), letters(170, 170, 170);
    for (const int v : {0, 64, 128, 192, 255}) {
        // The half puts the line in the middle of the value's step: 128 stands at 128.5 / 256 of
        // the width.
        const double x = f.plot.left() + (v + 0.5) * f.plot.width() / 256;
        painter.setPen(QPen(lines, 1, Qt::DotLine));
        painter.drawLine(QPointF(x, f.plot.top()), QPointF(x, f.plot.bottom()));
        painter.setPen(letters);
        painter.drawText(QPointF(x - 8, f.plot.bottom() + 12), QString::number(v));
    }
    painter.setPen(QPen(lines, 1));
    painter.drawLine(f.plot.bottomLeft(), f.plot.bottomRight());
    DrawCurves(painter, f.plot, a, look.logarithmic, false);
    if (b)
        DrawCurves(painter, f.plot, *b, look.logarithmic, true);
    painter.setPen(letters);
    painter.drawText(QPointF(f.plot.left(), f.size.height() - 14),
                     (look.logarithmic ? QStringLiteral("Logarithmic.  ") : QStringLiteral("Linear.  ")) +
                         (b ? QStringLiteral("A: ") : QString()) + ClippedText(a) +
                         (b ? QStringLiteral("   B: ") + ClippedText(*b) : QString()));
    painter.drawText(QPointF(f.plot.right() - 160, f.plot.top() + 12), QStringLiteral("R, G, B of the file; L* (white)"));
}
