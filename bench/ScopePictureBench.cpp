// Drawing each scope's picture from the scopes of a 24-megapixel photo (what
// a choice in the Scopes window costs), and the pointer's mark.
//   QT_QPA_PLATFORM=offscreen build/rel/bench/scope_picture_bench
#include <cstdio>
#include <vector>

#include <QGuiApplication>

#include "BenchPhotos.h"
#include "ColourMath.h"
#include "ImageView.h"
#include "Median.h"
#include "ScopePicture.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Found once, before any clock starts, so the times below hold the drawing alone.
    const ScopeSet set = ScopeSetOf(ViewOf(NoisyPhotos()[0]), nullptr);
    for (int k = 0; k < ScopeKinds; ++k) {
        ScopeLook look;
        // Relies on the kinds being numbered from 0 without gaps.
        look.kind = ScopeKind(k);
        std::vector<double> times;
        for (int run = 0; run < 7; ++run)
            times.push_back(Ms([&] { DrawScope(look, set, nullptr).isNull(); }));
        std::printf("%-22s %6.1f ms (median of 7)\n", InfoOf(look.kind).title, Median(times));
    }
    std::vector<double> marks;
    std::uint32_t colour = 0x123456;
    std::size_t points = 0;
    for (int run = 0; run < 7; ++run)
        marks.push_back(Ms([&] {
            // One mark is too short to time well, so a thousand are timed together, taking the
            // kinds in turn.
            for (int i = 0; i < 1000; ++i) {
                double xyz[3];
                colourmath::XyzOfSrgbNumbers(&colour, 1, xyz);
                const ScopeKind kind = ScopeKind(i % ScopeKinds);
                // The sum is printed at the end, which keeps the work from being optimised away.
                points += PointsOf(kind, FrameOf(kind, 256), KeysOf(colour, xyz, false), colour, i % 256).size();
                // The product wraps at 32 bits and the mask keeps the low 24, so each mark gets
                // another colour. The multiplier is odd, so a colour that is not 0 never becomes
                // 0.
                colour = (colour * 2654435761u) & 0xFFFFFF;
            }
        }));
    std::printf("%-22s %6.4f ms a mark (median of 7 x 1000; %zu points)\n", "Pointer's mark", Median(marks) / 1000, points);
    return 0;
}
