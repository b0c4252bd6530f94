#include <gtest/gtest.h>

#include "ImageFitMapper.h"
#include "PhotoPlacement.h"
#include "QtPrinters.h"

// Fitted, the placement is the readout's mapping, to the pixel.
TEST(PhotoPlacement, FittedIsTheReadoutsMapping) {
    PhotoPlacement placement;
    placement.SetSizes(6000, 4000, 1187, 650);
    ImageFitMapper fit;
    fit.SetImageSize(6000, 4000);
    fit.FitInto(1187, 650);
    EXPECT_TRUE(placement.Fitted());
    EXPECT_EQ(placement.PhotoRect(), QRectF(fit.OffsetX, fit.OffsetY, fit.FitWidth, fit.FitHeight));
    EXPECT_EQ(placement.Percent(), int(std::lround(100.0 * fit.FitWidth / 6000)));
    for (const std::int32_t x : {0, fit.OffsetX, 500, 1186})
        for (const std::int32_t y : {0, 17, 325, 649}) {
            std::int32_t px, py, ex, ey;
            placement.PixelAt(x, y, px, py);
            fit.ViewToImage(x, y, ex, ey);
            EXPECT_EQ(px, ex);
            EXPECT_EQ(py, ey);
        }
}

// At every zoom the pixel named under a point of the view is the one whose
// square is drawn there, and the zoom keeps the photo point under the pointer.
TEST(PhotoPlacement, ThePixelNamedIsThePixelDrawn) {
    for (const double zoom : {0.25, 2.0 / 3, 1.0, 1.5, 4.0, 32.0}) {
        PhotoPlacement placement;
        placement.SetSizes(1200, 800, 640, 480);
        std::int32_t before[2], after[2];
        placement.PixelAt(200, 150, before[0], before[1]);
        placement.ZoomAt(zoom, 200, 150);
        placement.PixelAt(200.5, 150.5, after[0], after[1]);
        EXPECT_FALSE(placement.Fitted());
        EXPECT_EQ(placement.Percent(), int(std::lround(zoom * 100)));
        // Within a pixel of the fitted one: the view pixel's centre is sampled.
        if (zoom >= 1) {
            EXPECT_NEAR(after[0], before[0], 2) << zoom;
            EXPECT_NEAR(after[1], before[1], 2) << zoom;
        }
        placement.PanBy(-37.4, 12.6);
        for (double x = 0.5; x < 640; x += 7)
            for (double y = 0.5; y < 480; y += 11) {
                std::int32_t px, py;
                placement.PixelAt(x, y, px, py);
                const QRectF square = placement.ViewRectOf(QRect(px, py, 1, 1));
                ASSERT_TRUE(square.contains(QPointF(x, y))) << zoom << " " << x << "," << y;
            }
        // A larger photo covers the view wherever it is panned; a smaller one is centred.
        const QRectF r = placement.PhotoRect();
        if (r.width() >= 640) {
            EXPECT_LE(r.left(), 0);
            EXPECT_GE(r.right(), 640);
        } else {
            EXPECT_NEAR(r.left(), 640 - r.right(), 1);
        }
        placement.PanBy(1e6, 1e6);
        EXPECT_TRUE(placement.PhotoRect().width() < 640 || placement.PhotoRect().left() == 0);
    }
}

TEST(PhotoPlacement, ZoomStepsAndVisiblePixels) {
    PhotoPlacement placement;
    placement.SetSizes(4000, 3000, 1000, 750);  // fitted at 25%
    placement.ZoomInAt(500, 375);
    EXPECT_DOUBLE_EQ(placement.Zoom(), 1.0 / 3);
    placement.ZoomAt(1, 500, 375);
    placement.ZoomOutAt(500, 375);
    EXPECT_DOUBLE_EQ(placement.Zoom(), 2.0 / 3);
    placement.ZoomAt(4, 0, 0);
    placement.SetOrigin(0, 0);
    EXPECT_EQ(placement.VisiblePixels(), QRect(0, 0, 250, 188));  // 750 / 4 = 187.5 rows, the last in part
    placement.ZoomAt(1000, 0, 0);
    EXPECT_EQ(placement.Zoom(), 32);  // the last step
    placement.Fit();
    EXPECT_EQ(placement.VisiblePixels(), QRect(0, 0, 4000, 3000));
    // A view of no width fits the photo into nothing; a zoom from there puts
    // the photo's middle under the point.
    PhotoPlacement none;
    none.SetSizes(1, 60000, 0, 500);
    none.ZoomAt(2, 0, 0);
    EXPECT_EQ(none.PhotoRect(), QRectF(-1, -60000, 2, 120000));
    std::int32_t px, py;
    none.PixelAt(0.5, 0.5, px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 30000);
}
