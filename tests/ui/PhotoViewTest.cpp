#include <cmath>

#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "AppContext.h"
#include "ColorGrid.h"
#include "ColorSwatch.h"
#include "ImageViewer.h"
#include "PhotoExplorer.h"
#include "PhotoFiles.h"
#include "PixelReadout.h"
#include "SceneModel.h"
#include "StatusTexts.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "platform/Timer.h"

using namespace testsupport;

// The photo looked at closely: zoomed and panned, the readout, the region
// and the marks still name exactly the pixels drawn; a click on a pixel
// marks its cell's colours, and the marks outlast rebuilds.
class PhotoViewTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;
    ImageViewer* viewer = nullptr;

    // Every pixel's colour names it: 12 bits of column, 12 of row.
    static QImage Coded(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = 0xFF000000u | quint32(x) << 12 | quint32(y);
        }
        return image;
    }
    static QPoint Decoded(QRgb colour) { return QPoint(int((colour >> 12) & 0xFFF), int(colour & 0xFFF)); }
    // Red grows to the right, green downwards.
    static QImage Gradient(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 128));
        return image;
    }

    QString Load(const QImage& photo, const QString& name) {
        const QString path = dir->filePath(name);
        if (!SavePng(photo, path))
            return QString();
        program->Open(path);
        return app->study.SceneReady() ? path : QString();
    }

    void MoveTo(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewer->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewer, &move);
    }

    // The readout names the pixel drawn under each point, and shows its colour.
    void ReadoutNamesWhatIsDrawn(const QImage& photo) {
        const QImage drawn = viewer->grab().toImage();
        for (int x = 30; x < viewer->width() - 30; x += 37)
            for (int y = 30; y < viewer->height() - 30; y += 29) {
                const QRgb colour = drawn.pixel(x, y) | 0xFF000000u;
                if (!viewer->FittedRect().contains(x, y))
                    continue;
                MoveTo(QPoint(x, y));
                const QPoint pixel = Decoded(colour);
                QCOMPARE(f1->Label3->text(), CursorText(pixel.x(), pixel.y()));
                QCOMPARE(f1->Rectangle1->FillColor(), photo.pixel(pixel));
            }
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        viewer = f1->ImageViewer1;
        f4->Timer1->SetEnabled(false);
        f1->show();
        QVERIFY(QTest::qWaitForWindowExposed(f1));
    }

    void cleanup() { StopProgram(); }

    void zoomKeepsTheReadoutExact() {
        f1->resize(760, 560);
        QTest::qWait(20);
        // Four times the view each way: fitted at exactly 25%.
        const QImage photo = Coded(viewer->width() * 4, viewer->height() * 4);
        QVERIFY(!Load(photo, QStringLiteral("coded.png")).isEmpty());
        QCOMPARE(f1->ZoomLabel->text(), QStringLiteral("Zoom 25%"));
        // Fitted: the described mapping, pixel for pixel.
        const QRect fitted = viewer->FittedRect();
        for (const QPoint at : {fitted.topLeft(), fitted.center(), fitted.bottomRight(), QPoint(101, 77)}) {
            MoveTo(at);
            const int px = int(double(at.x() - fitted.x()) * photo.width() / fitted.width());
            const int py = int(double(at.y() - fitted.y()) * photo.height() / fitted.height());
            QCOMPARE(f1->Label3->text(), CursorText(px, py));
            QCOMPARE(f1->Rectangle1->FillColor(), photo.pixel(px, py));
        }
        f1->ActualPixelsItem->trigger();
        QCOMPARE(f1->ZoomLabel->text(), QStringLiteral("Zoom 100%"));
        ReadoutNamesWhatIsDrawn(photo);
        for (int i = 0; i < 4; ++i)
            f1->ZoomInItem->trigger();  // 150, 200, 300, 400
        QCOMPARE(f1->ZoomLabel->text(), QStringLiteral("Zoom 400%"));
        ReadoutNamesWhatIsDrawn(photo);
        if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty()) {
            QTest::qWait(50);
            f1->grab().save(folder + "/zoom-400.png");
        }
        // Panned with the middle button, and the view follows.
        const QRectF before = viewer->Placement().PhotoRect();
        QTest::mousePress(viewer, Qt::MiddleButton, {}, QPoint(300, 200));
        QMouseEvent drag(QEvent::MouseMove, QPointF(250, 170), viewer->mapToGlobal(QPointF(250, 170)), Qt::NoButton,
                         Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(viewer, &drag);
        QTest::mouseRelease(viewer, Qt::MiddleButton, {}, QPoint(250, 170));
        QCOMPARE(viewer->Placement().PhotoRect().topLeft(), before.topLeft() + QPointF(-50, -30));
        ReadoutNamesWhatIsDrawn(photo);
        // A region dragged at 400% is the pixels drawn under its corners and
        // between; the middle button does not cut into the drag.
        const QImage drawn = viewer->grab().toImage();
        const QPoint from(123, 95), to(341, 260);
        QTest::mousePress(viewer, Qt::LeftButton, {}, from);
        QTest::mousePress(viewer, Qt::MiddleButton, Qt::NoModifier, from + QPoint(20, 20));
        QTest::mouseMove(viewer, to);
        QTest::mouseRelease(viewer, Qt::MiddleButton, {}, to);
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, to);
        const QPoint first = Decoded(drawn.pixel(from)), last = Decoded(drawn.pixel(to));
        QCOMPARE(app->study.A().Region, (PhotoRegion{first.x(), first.y(), last.x() - first.x() + 1, last.y() - first.y() + 1}));
        // The wheel zooms about the pointer: the pixel under it stays.
        const QPoint at(400, 300);
        const QPoint under = Decoded(viewer->grab().toImage().pixel(at));
        QWheelEvent wheel(QPointF(at), viewer->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer, &wheel);
        QCOMPARE(f1->ZoomLabel->text(), QStringLiteral("Zoom 300%"));
        const QPoint after = Decoded(viewer->grab().toImage().pixel(at));
        QVERIFY2((after - under).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 then %3,%4")
                                                                    .arg(under.x()).arg(under.y()).arg(after.x()).arg(after.y())));
        // Panned to the far corner, the last pixel is drawn beside the scroll bars, and read there.
        QTest::mousePress(viewer, Qt::MiddleButton, {}, QPoint(300, 200));
        QMouseEvent far(QEvent::MouseMove, QPointF(-20000, -20000), viewer->mapToGlobal(QPointF(-20000, -20000)),
                        Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(viewer, &far);
        QTest::mouseRelease(viewer, Qt::MiddleButton, {}, QPoint(10, 10));
        auto* bar = viewer->findChild<QScrollBar*>();
        QVERIFY(bar && bar->isVisible());
        const QPoint corner(viewer->width() - bar->height() - 1, viewer->height() - bar->height() - 1);
        MoveTo(corner);
        QCOMPARE(f1->Label3->text(), CursorText(photo.width() - 1, photo.height() - 1));
        QCOMPARE(Decoded(viewer->grab().toImage().pixel(corner)), QPoint(photo.width() - 1, photo.height() - 1));
        f1->FitPhotoItem->trigger();
        QCOMPARE(f1->ZoomLabel->text(), QStringLiteral("Zoom 25%"));
        QCOMPARE(viewer->FittedRect(), fitted);
        // A fitted photo in a larger window is drawn larger, and the status bar says so.
        f1->resize(f1->width() * 2, f1->height() * 2);
        QTRY_VERIFY(viewer->FittedRect().width() > fitted.width());
        QCOMPARE(f1->ZoomLabel->text(), ZoomText(viewer->Placement().Percent()));
        QVERIFY(f1->ZoomLabel->text() != QStringLiteral("Zoom 25%"));
    }

    // At fractional zooms, fitted or not, the pixel named and the region
    // dragged are those drawn under the pointer: from 1:1 up every view pixel
    // is checked along a row and a column, below it the smoothed picture
    // shows about the colour of the pixel named.
    void fractionalZoomsNameThePixelDrawn_data() {
        QTest::addColumn<double>("zoom");  // 0: fitted at about 140%
        QTest::newRow("fitted 140%") << 0.0;
        QTest::newRow("150%") << 1.5;
        QTest::newRow("67%") << 2.0 / 3;
        QTest::newRow("33%") << 1.0 / 3;
    }

    void fractionalZoomsNameThePixelDrawn() {
        QFETCH(double, zoom);
        f1->resize(760, 560);
        QTest::qWait(20);
        const int height = int(std::lround(viewer->height() / 1.4));
        // Fitted, the photo fills the view's height at about 140%.
        const QImage photo = zoom == 0 ? Coded(height * 4 / 3, height)
                                       : zoom >= 1 ? Coded(viewer->width(), viewer->height())
                                                   : Gradient(viewer->width() * 2, viewer->height() * 3);
        QVERIFY(!Load(photo, QStringLiteral("zoom.png")).isEmpty());
        if (zoom > 0) {
            viewer->ActualPixels();
            while (viewer->Placement().Zoom() < zoom * 0.999)
                viewer->ZoomIn();
            while (viewer->Placement().Zoom() > zoom * 1.001)
                viewer->ZoomOut();
        }
        QCOMPARE(f1->ZoomLabel->text(), ZoomText(zoom == 0 ? viewer->Placement().Percent() : int(std::lround(zoom * 100))));
        QVERIFY(zoom > 0 || viewer->Placement().Zoom() > 1.3);
        const QImage drawn = viewer->grab().toImage();
        const QRect shown = viewer->FittedRect() & QRect(0, 0, drawn.width() - 20, drawn.height() - 20);
        auto named = [&](QPoint at) {
            MoveTo(at);
            const QStringList xy = f1->Label3->text().mid(QStringLiteral("Cursor: ").size()).split(',');
            return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        };
        if (zoom == 0 || zoom >= 1) {
            const int row = shown.top() + 41, column = shown.left() + 17;
            for (int x = shown.left(); x < shown.right(); ++x)
                QCOMPARE(named(QPoint(x, row)), Decoded(drawn.pixel(x, row)));
            for (int y = shown.top(); y < shown.bottom(); ++y)
                QCOMPARE(named(QPoint(column, y)), Decoded(drawn.pixel(column, y)));
            // A region dragged: the pixels drawn under its corners and all between.
            const QPoint from = shown.topLeft() + QPoint(23, 31), to = shown.topLeft() + QPoint(151, 96);
            QTest::mousePress(viewer, Qt::LeftButton, {}, from);
            QTest::mouseMove(viewer, to);
            QTest::mouseRelease(viewer, Qt::LeftButton, {}, to);
            const QPoint first = Decoded(drawn.pixel(from)), last = Decoded(drawn.pixel(to));
            QCOMPARE(app->study.A().Region,
                     (PhotoRegion{first.x(), first.y(), last.x() - first.x() + 1, last.y() - first.y() + 1}));
        } else {
            // Each drawn pixel is a mean of the pixels it covers: the named
            // one's colour, within that footprint.
            const double slackRed = 255.0 * (1 / zoom + 1) / photo.width() * 2 + 1;
            const double slackGreen = 255.0 * (1 / zoom + 1) / photo.height() * 2 + 1;
            for (int x = shown.left() + 3; x < shown.right() - 3; x += 13)
                for (int y = shown.top() + 3; y < shown.bottom() - 3; y += 17) {
                    const QPoint pixel = named(QPoint(x, y));
                    const QRgb want = photo.pixel(pixel), got = drawn.pixel(x, y);
                    QVERIFY2(std::abs(qRed(want) - qRed(got)) <= slackRed &&
                                 std::abs(qGreen(want) - qGreen(got)) <= slackGreen,
                             qPrintable(QStringLiteral("%1,%2 names %3,%4").arg(x).arg(y).arg(pixel.x()).arg(pixel.y())));
                }
        }
    }

    // A click on a pixel marks its cell's colours: exactly the pixels that
    // the command line's mask of that colour whitens, in RGB and in Oklab.
    void aPixelClickMarksWhatTheMaskMarks() {
        const QImage photo = photofiles::Noise(160, 120).convertToFormat(QImage::Format_ARGB32);
        const QString path = Load(photo, QStringLiteral("noise.png"));
        QVERIFY(!path.isEmpty());
        f1->ActualPixelsItem->trigger();
        for (QAction* space : {f1->SpaceRgbItem, f1->SpaceOklabItem}) {
            space->trigger();
            f1->MenuItem30->trigger();  // resolution 10
            f4->Timer2Timer();
            const QPoint at = viewer->FittedRect().topLeft() + QPoint(40, 30);
            QTest::mouseClick(viewer, Qt::LeftButton, {}, at);
            const QString code = HexColor(photo.pixel(40, 30));
            const QString mask = dir->filePath(QStringLiteral("mask.png"));
            QFile::remove(mask);
            QProcess cli;
            cli.start(QStringLiteral(KELVARO_CLI), {"mask", path, "--colour", code, "--resolution", "10", "--space",
                                                     space == f1->SpaceRgbItem ? "rgb" : "oklab", "-o", mask});
            QVERIFY(cli.waitForFinished(60000));
            QCOMPARE(cli.exitCode(), 0);
            const QImage white = QImage(mask).convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(white.size(), photo.size());
            // Drawn pixel for pixel: the marked ones as they are, the others dim.
            // (The top rows lie under the caption.)
            const QImage drawn = viewer->grab(viewer->FittedRect()).toImage();
            std::uint64_t marked = 0;
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x) {
                    const bool on = qGray(white.pixel(x, y)) == 255;
                    marked += on;
                    QCOMPARE(app->study.A().Marks.Has(photo.pixel(x, y)), on);
                    if (y >= 40)
                        QCOMPARE(drawn.pixel(x, y) | 0xFF000000u, on ? photo.pixel(x, y) : 0xFF303030u);
                }
            QVERIFY(marked > 0);
            QCOMPARE(app->study.A().Marked.total, marked);
            QVERIFY(f1->Explorer->Text().startsWith(QStringLiteral("Marked: %1 pixels").arg(marked)));
            // Shift+click on it again takes the cell away.
            QTest::mouseClick(viewer, Qt::LeftButton, Qt::ShiftModifier, at);
            QVERIFY(app->study.A().Marks.Empty());
            QCOMPARE(f1->Explorer->Text(), QString());
        }
    }

    // A mark is colours: through changes of resolution, space and shapes the
    // same pixels stay marked, and every shape that holds them is outlined.
    void aMarkSurvivesRebuilds() {
        f4->show();
        // Blocks of 10 x 10 pixels: every cell holding any is drawn, even at resolution 100.
        const QImage photo = photofiles::Noise(12, 9).scaled(120, 90).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!Load(photo, QStringLiteral("blocks.png")).isEmpty());
        f1->MenuItem30->trigger();  // resolution 10
        f4->Timer2Timer();
        const QRect fitted = viewer->FittedRect();
        QTest::mouseClick(viewer, Qt::LeftButton, {}, fitted.center());
        const std::uint64_t marked = app->study.A().Marked.total;
        const QString text = f1->Explorer->Text();
        QVERIFY(marked > 0);
        auto outlinesFollow = [&](ShapeKind kind) {
            const Study& s = app->study;
            const MarkedCounts& marked = s.A().Marked;
            std::size_t holding = 0;
            for (std::size_t c = 0; c < marked.perCell.size(); ++c)
                if (marked.perCell[c] > 0 && s.Grid().Cells[c].Count > 0) {
                    ++holding;
                    const Shape& shape = f4->Scene.ShapeAt(kind == ShapeKind::Cube ? s.Grid().Cells[c].Cube
                                                                                    : s.Grid().Cells[c].Sphere);
                    const auto& outlines = f4->Scene.Outlines(OutlineSet::Marks);
                    const bool outlined = std::any_of(outlines.begin(), outlines.end(), [&](const Outline& o) {
                        return o.Kind == kind && o.Position.X == shape.Position.X && o.Position.Y == shape.Position.Y &&
                               o.Position.Z == shape.Position.Z && o.Size > shape.Scale.X;
                    });
                    if (!outlined)
                        return false;
                }
            return holding > 0 && f4->Scene.Outlines(OutlineSet::Marks).size() == 2 * holding;
        };
        QVERIFY(outlinesFollow(ShapeKind::Sphere));
        f1->MenuItem48->trigger();  // resolution 100
        f4->Timer2Timer();
        QCOMPARE(app->study.Grid().Resolution, 100);
        QCOMPARE(app->study.A().Marked.total, marked);
        QCOMPARE(f1->Explorer->Text(), text);
        QVERIFY(outlinesFollow(ShapeKind::Sphere));
        f1->SpaceHsvItem->trigger();
        QCOMPARE(app->study.A().Marked.total, marked);
        f1->MenuItem50->trigger();  // cubes
        QCOMPARE(app->study.A().Marked.total, marked);
        QVERIFY(outlinesFollow(ShapeKind::Cube));
        QVERIFY(viewer->ShowsInstead());
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!folder.isEmpty()) {
            f1->grab().save(folder + "/survive-main.png");
            f4->grab().save(folder + "/survive-3d.png");
        }
        // Another photo ends it.
        QVERIFY(!Load(photofiles::Noise(50, 40, 3).convertToFormat(QImage::Format_ARGB32), "other.png").isEmpty());
        QVERIFY(app->study.A().Marks.Empty());
        QVERIFY(f4->Scene.Outlines(OutlineSet::Marks).empty());
    }
};

QTEST_MAIN(PhotoViewTest)
#include "PhotoViewTest.moc"
