// Frame time of the 3D view at 1188 x 900 with 10,000 spheres or cubes, and
// of the comparison of two such photos against the larger one alone.
// Draws through EGL, no display needed: build/rel/bench/render_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Median.h"
#include "OffscreenRenderer.h"
#include "CompareScene.h"
#include "SceneBuild.h"
#include "SceneRenderer.h"

namespace {

// Frames as the animation draws them: the view turns between frames; with
// `changed`, the shapes change too (a blink), so they are uploaded again.
double FrameTime(OffscreenRenderer& renderer, SceneModel& scene, SceneHandle someShape, bool changed, int frames) {
    // Main asks for at least five frames, which Median needs, as it reads the middle element and
    // cannot take an empty list.
    std::vector<double> times;
    // The first three frames are drawn but not timed, so that work done once, such as the first
    // upload, stays out of the median. With frames = 31, 34 are drawn and 31 times kept.
    for (int i = 0; i < frames + 3; ++i) {
        scene.Dummy1.RotationAngle.X += 1.0f;
        scene.Dummy1.RotationAngle.Z += 0.04f;
        // Shown on odd frames and hidden on even ones, so the flag flips on each frame and none
        // can reuse the shapes of the last. The edit comes before the clock starts: what is timed
        // is the drawing with its upload.
        if (changed)
            scene.EditShape(someShape).Visible = i % 2;
        const auto start = std::chrono::steady_clock::now();
        renderer.Draw(scene, 0xFFFFFFFFu);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (i >= 3)
            times.push_back(took.count());
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(5, atoi(argv[1])) : 31;
    OffscreenRenderer renderer;
    if (!renderer.Initialize(QSize(1188, 900))) {
        std::fprintf(stderr, "%s\n", qPrintable(renderer.error()));
        return 1;
    }
    // 10,000 occupied cells at resolution 100, one ten-thousandth each.
    std::vector<Argb> pixels;
    for (int i = 0; i < 10000; ++i) {
        // Divides by 99 rounding up, which spreads the indexes 0 to 99 over 0 to 255: 1 gives 353
        // / 99 = 3, and 99 gives 255.
        auto level = [](int index) { return Argb((index * 255 + 98) / 99); };
        // Red and green run through each of their 100 x 100 pairs once, so no two pixels share a
        // cell, whatever blue is. Pixel 1234 has the indexes 34, 12 and 38.
        pixels.push_back(0xFF000000u | level(i % 100) << 16 | level((i / 100) % 100) << 8 | level((i * 7) % 100));
    }
    // The view only points into the vector, which must stay alive and unresized while it is used.
    // A row is 100 pixels of 4 bytes, hence 400.
    const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), 100, 100, 400};
    std::printf("frame 1188x900, %d frames, median in ms\n", frames);
    for (const std::int32_t cubes : {0, 1}) {
        ColorGrid grid;
        grid.SetPlaceholder();
        SceneModel scene;
        std::int32_t built = 0;
        RebuildColorScene(grid, scene, built, view, {100, 50, cubes, 20, 20}, [](const QString&) {});
        // The shape that blinks is that of the first pixel, black. A cell has a handle for each
        // kind of shape, so the one just built must be picked, and the resolution must be the one
        // the scene was built with.
        const SceneHandle some = cubes ? grid.Cells[CellIndex(pixels[0], 100)].Cube : grid.Cells[CellIndex(pixels[0], 100)].Sphere;
        const double turning = FrameTime(renderer, scene, some, false, frames);
        const double blinking = FrameTime(renderer, scene, some, true, frames);
        std::printf("%-7s shapes=%d triangles/shape=%d  turning=%.2f ms  turning+upload=%.2f ms\n",
                    cubes ? "cubes" : "spheres", scene.ShapeCount(),
                    cubes ? SceneRenderer::TrianglesPerCube() : SceneRenderer::TrianglesPerSphere(), turning, blinking);
    }
    // B: 10,000 cells, half of them A's, the other half A's moved along blue.
    std::vector<Argb> other(pixels);
    // Flipping the top bit moves blue by 128 without carrying into green: 3 becomes 131, and 131
    // becomes 3. As each red and green pair occurs once, a moved pixel cannot land in a cell that
    // A occupies.
    for (std::size_t i = 0; i < other.size(); i += 2)
        other[i] = (other[i] & 0xFFFFFF00u) | ((other[i] & 0xFFu) ^ 0x80u);
    const PixelView viewB{reinterpret_cast<const std::uint8_t*>(other.data()), 100, 100, 400};
    for (const ComparisonView shown : {ComparisonView::Both, ComparisonView::Difference}) {
        for (const std::int32_t cubes : {0, 1}) {
            ColorGrid grid, single;
            grid.SetPlaceholder();
            single.SetPlaceholder();
            SceneModel scene, alone;
            std::int32_t built = 0, builtAlone = 0;
            const RebuildSettings settings{100, 50, cubes, 20, 20};
            RebuildColorScene(single, alone, builtAlone, view, settings, [](const QString&) {});
            RebuildComparisonScene(grid, scene, built, {view, view, nullptr}, {viewB, viewB, nullptr}, settings, shown,
                                   [](const QString&) {});
            // NoHandle will do here: the handle is read only when the shapes change.
            const double one = FrameTime(renderer, alone, NoHandle, false, frames);
            const double both = FrameTime(renderer, scene, NoHandle, false, frames);
            std::printf("%-10s %-7s shapes=%d outlines=%zu  comparison=%.2f ms  A alone=%.2f ms  ratio %.2f\n",
                        shown == ComparisonView::Both ? "A and B" : "difference", cubes ? "cubes" : "spheres",
                        scene.ShapeCount(), scene.Outlines(OutlineSet::Comparison).size(), both, one, both / one);
        }
    }
    return 0;
}
