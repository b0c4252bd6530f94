/*
 * Drives the 3D colour window of a running program and checks its limits, mouse handling, status
 * texts, rebuilds and drawn pictures. A program is started before a test or data row and stopped
 * after it, so state carries over only inside one slot. Tests send a small photo through Load,
 * change track bars, then call the timer or rebuild handler directly instead of waiting for real
 * time. They compare the study's grid with the window's scene, which must hold one shape per
 * occupied cell. The last tests read the framebuffer back to see what is really drawn.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "ColorSpace.h"
#include "SceneBuild.h"
#include "SceneRenderer.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "platform/Timer.h"

using namespace testsupport;

class SceneWindowTest : public ProgramTest {
    Q_OBJECT

    TForm4* f4 = nullptr;

    // Takes the program's own route: the dialog's file name is set first because the three
    // handlers run in order on it, list, position in the list, then the image itself. A failed
    // QVERIFY here marks the test as failed but returns from Load alone, so the calling test still
    // runs its next lines.
    void Load(const QImage& photo) {
        const QString path = dir->filePath("photo.png");
        QVERIFY(SavePng(photo, path));
        app->Form1->OpenDialog1.FileName = path;
        app->Form1->UpdateImagesListExecute();
        app->Form1->FindPosInListExecute();
        app->Form1->LoadImageExecute();
        QVERIFY(app->study.SceneReady());
    }

    // Red, green and blue thirds.
    static QImage Primaries() {
        // Three blocks of 10 x 10 pixels make 100 of 300 pixels for each colour, a share of 100 *
        // 10000 / 300 = 3333 ten-thousandths. The expected sphere size further down rests on that
        // number.
        QImage image(30, 10, QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 30; ++x)
                image.setPixel(x, y, x < 10 ? 0xFFFF0000u : x < 20 ? 0xFF00FF00u : 0xFF0000FFu);
        return image;
    }

    // A notch is 120 in Qt's angle delta, so 240 means two notches. The pixel delta stays null,
    // leaving the handler just the angle to go by. sendEvent delivers at once, so callers can
    // check the result on the next line.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(f4->Viewport3D1, &event);
    }

private slots:
    // Qt Test calls this before each test function and again for each data row. The form is
    // fetched anew because the pointer from the previous run went with the program that cleanup
    // stopped.
    void init() {
        StartProgram();
        f4 = app->Form4;
    }

    void cleanup() { StopProgram(); }

    void createdWithTheSharedLimits() {
        QCOMPARE(f4->windowTitle(), QStringLiteral("3D color distribution"));
        QCOMPARE(f4->TrackBar1->Min(), -250.0);
        QCOMPARE(f4->TrackBar1->Max(), 250.0);
        QCOMPARE(f4->TrackBar2->Min(), -250.0);
        QCOMPARE(f4->TrackBar2->Max(), 250.0);
        QCOMPARE(f4->TrackBar4->Min(), 0.0);
        QCOMPARE(f4->TrackBar4->Max(), 400.0);
        QCOMPARE(f4->TrackBar3->Value(), 50.0);
        QCOMPARE(f4->TrackBar5->Value(), 50.0);
        QCOMPARE(f4->Viewport3D1->Color(), 0xFFFFFFFFu);
        QVERIFY(!f4->Timer2->Enabled());
        QCOMPARE(f4->Timer2->Interval(), 500);
        QCOMPARE(f4->Camera1.Position.Z, -400.0f);
        QCOMPARE(f4->Scene.Light1.Color, 0xFFFFFF9Cu);
        // The three labels share this placeholder until UpdateStatusBarExecute writes the real
        // texts, which is why other tests call it before they read a label.
        for (QLabel* label : {f4->Label1, f4->Label2, f4->Label3})
            QCOMPARE(label->text(), QStringLiteral("Label1"));
    }

    void trackBarsMoveTheSceneUnlessSyncing() {
        f4->TrackBar1->setValue(-40);
        f4->TrackBar2->setValue(300);  // clamped by the track bar
        f4->TrackBar4->setValue(120);
        QCOMPARE(f4->Dummy1.Position.X, -40.0f);
        QCOMPARE(f4->Dummy1.Position.Y, 250.0f);
        QCOMPARE(f4->Dummy1.Position.Z, 120.0f);
        // While this flag is up, the bars' change handlers must do nothing. TrackBar1 goes to 10
        // but the scene stays at -40, and TrackBar3 changes without starting the delayed rebuild.
        // The flag is lowered before the checks so the program is left in its usual state.
        app->State.SyncingTrackBars = true;
        f4->TrackBar1->setValue(10);
        f4->TrackBar3->setValue(20);
        app->State.SyncingTrackBars = false;
        QCOMPARE(f4->Dummy1.Position.X, -40.0f);
        QVERIFY(!f4->Timer2->Enabled());
    }

    // The first change starts the 500 ms timer and later ones leave it running, so a rebuild comes
    // at most one interval after the burst began. The values are read when the timer fires: the
    // grid stays at 50 through the burst and then goes straight to 70, without a build at 60.
    void aBurstOfChangesGivesOneRebuildWithTheLastValue() {
        Load(Primaries());
        f4->TrackBar3->setValue(60);
        QVERIFY(f4->Timer2->Enabled());
        const int remaining = f4->Timer2->RemainingTime();
        f4->TrackBar3->setValue(70);
        f4->TrackBar5->setValue(20);
        QVERIFY(f4->Timer2->RemainingTime() <= remaining);  // not restarted
        QCOMPARE(app->study.Grid().Resolution, 50);
        // Called by hand in place of the timer's own tick. The handler must also switch the timer
        // off, or the rebuild would repeat every 500 ms.
        f4->Timer2Timer();
        QVERIFY(!f4->Timer2->Enabled());
        QCOMPARE(app->study.Grid().Resolution, 70);
        // Red's share is 3333, whose cube root is about 14.94. Times scale 20 * 0.01 that gives
        // 2.99, and times the cell width 256 / 70 = 3.66 about 10.93. Using the cube root makes a
        // sphere's volume, not its radius, grow with the number of pixels.
        const ColorCell& red = app->study.Grid().Cells[CellIndex(0xFFFF0000u, 70)];
        QCOMPARE(f4->Scene.ShapeAt(red.Sphere).Scale.X,
                 float(std::cbrt(3333.0) * 20 * 0.01 * 256 / 70));
    }

    // A drag turns the scene by 0.3 degrees per pixel. 100 pixels to the right take Y from 5 to 5
    // - 30 = -25, and 100 pixels down take X from 5 to 5 + 30 = 35. A press pauses the animation
    // and sets Z back to zero but keeps X and Y, and the right button serves as well as the left.
    void pressAndDragTurnTheScene() {
        f4->Dummy1.RotationAngle = {5, 5, 33};
        f4->Viewport3D1MouseDown(Qt::RightButton, 10, 20);
        QVERIFY(app->State.AnimationPaused);
        QCOMPARE(f4->Dummy1.RotationAngle.Z, 0.0f);
        QCOMPARE(f4->LastMouseX, 10.0f);
        f4->Viewport3D1MouseMove(Qt::NoButton, 500, 500);  // no button: nothing, not even the last position
        QCOMPARE(f4->LastMouseX, 10.0f);
        f4->Viewport3D1MouseMove(Qt::LeftButton, 110, 20);
        QCOMPARE(f4->Dummy1.RotationAngle.Y, -25.0f);
        f4->Viewport3D1MouseMove(Qt::LeftButton, 110, 120);
        QCOMPARE(f4->Dummy1.RotationAngle.X, 35.0f);
        f4->UpdateStatusBarExecute();
        QVERIFY2(f4->Label1->text().contains(QString::fromUtf8("X=  35°, Y= -25°, Z=   0°")),
                 qPrintable(f4->Label1->text()));
    }

    void realMouseEventsReachTheHandlers() {
        f4->show();
        QVERIFY(QTest::qWaitForWindowExposed(f4));
        QTest::mousePress(f4->Viewport3D1, Qt::LeftButton, {}, QPoint(100, 100));
        // A move has no button that changed, hence NoButton, but it must list the held left
        // button, because the handler ignores moves without one. 100 pixels to the right from a
        // zero angle give -30 degrees.
        QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), QPointF(200, 100), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f4->Viewport3D1, &move);
        QTest::mouseRelease(f4->Viewport3D1, Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(f4->Dummy1.RotationAngle.Y, -30.0f);
        QVERIFY(app->State.AnimationPaused);
    }

    // One notch moves the scene by 5, so 240 gives 10. From 10, four notches back would reach -10
    // and stop at 0; from 398, five notches forward would reach 423 and stop at 400. The track bar
    // has to follow the wheel, and the syncing flag must be down again afterwards or the bars
    // would stay dead.
    void wheelZoomsOnlyWithASceneAndClamps() {
        Wheel(240);
        QCOMPARE(f4->Dummy1.Position.Z, 0.0f);  // no scene yet
        Load(Primaries());
        Wheel(240);
        QCOMPARE(f4->Dummy1.Position.Z, 10.0f);
        QCOMPARE(f4->TrackBar4->Value(), 10.0);
        Wheel(100);  // less than a notch
        QCOMPARE(f4->Dummy1.Position.Z, 10.0f);
        Wheel(-480);
        QCOMPARE(f4->Dummy1.Position.Z, 0.0f);
        f4->TrackBar4->setValue(398);
        Wheel(120 * 5);
        QCOMPARE(f4->Dummy1.Position.Z, 400.0f);
        QCOMPARE(f4->TrackBar4->Value(), 400.0);
        QVERIFY(!app->State.SyncingTrackBars);
        f4->UpdateStatusBarExecute();
        // The distance shown is measured from the camera, which stands at -400, so a scene at 400
        // reads as 800 and one at 0 as 400.
        QVERIFY(f4->Label3->text().endsWith(QStringLiteral("Distance=800 ")));
    }

    void statusBarTextsAtStart() {
        Load(Primaries());  // a grid of the start's resolution
        f4->UpdateStatusBarExecute();
        QCOMPARE(f4->Label1->text(),
                 QString::fromUtf8("Resolution=50  Scale=50    Rotation: X=   0°, Y=   0°, Z=   0°"));
        QCOMPARE(f4->Label2->text(), QStringLiteral("Use mouse to manual rotate"));
        QCOMPARE(f4->Label3->text(), QStringLiteral("Horizontal shift=0     Vertical shift=0     Distance=400 "));
    }

    // The window shrinks as far as the main window can; at its start size the
    // widest texts are whole; the middle text does not move as numbers change.
    void statusBarFitsAndItsMiddleStaysPut() {
        f4->show();
        f4->resize(1188, 980);
        QVERIFY(QTest::qWaitForWindowExposed(f4));
        QVERIFY(f4->minimumSizeHint().width() <= 600);
        // Set before the photo is loaded, so that the load itself builds at 100 and the resolution
        // text has its full three digits without a second rebuild.
        f4->TrackBar3->setValue(100);
        Load(Primaries());  // a grid of resolution 100
        QCOMPARE(app->study.Grid().Resolution, 100);
        f4->TrackBar5->setValue(100);
        f4->TrackBar1->setValue(-250);
        f4->TrackBar2->setValue(-250);
        f4->TrackBar4->setValue(400);
        // From the shortest angle texts to the longest: -179.6 is shown rounded as -180, four
        // characters on all three axes.
        const Vec3f angles[] = {{0, 0, 0}, {88, -5, 170}, {-179.6f, -179.6f, -179.6f}};
        QRect middle;
        for (const Vec3f& a : angles) {
            f4->Dummy1.RotationAngle = a;
            f4->UpdateStatusBarExecute();
            // Lets the layout react to the new texts before widths and positions are measured.
            QCoreApplication::processEvents();
            for (QLabel* label : {f4->Label1, f4->Label2, f4->Label3})
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                         qPrintable(label->text()));
            // The first round supplies the reference position; the later rounds must match it
            // exactly.
            if (middle.isNull())
                middle = f4->Label2->geometry();
            QCOMPARE(f4->Label2->geometry(), middle);
        }
        QVERIFY(f4->Label1->text().contains(QString::fromUtf8("Z=-180°")));
        QVERIFY(f4->Label3->text().contains(QStringLiteral("Distance=800")));
    }

    // The three colours fall into three different cells, so three shapes are expected. Changing
    // the shape kind takes effect at the next rebuild, which must replace the spheres: none may be
    // left beside the cubes, and the materials must stay at three instead of piling up to six.
    void rebuildsKeepOneShapePerOccupiedCell() {
        f4->Action1Execute();  // before any photo
        QCOMPARE(dialogs->messages, QStringList{QStringLiteral("Oops!")});
        QCOMPARE(f4->Scene.ShapeCount(), 0);

        Load(Primaries());
        QCOMPARE(f4->Scene.ShapeCount(ShapeKind::Sphere), 3);
        app->study.SetUseCubes(1);
        f4->Action1Execute();
        QCOMPARE(app->study.BuiltCubes(), 1);
        QCOMPARE(f4->Scene.ShapeCount(ShapeKind::Sphere), 0);
        QCOMPARE(f4->Scene.ShapeCount(ShapeKind::Cube), 3);
        QCOMPARE(f4->Scene.MaterialCount(), 3);
    }

    // A message box runs its own event loop, so timers and actions can fire while a rebuild is
    // still on the stack. The callback plays that situation. Had the inner call started a rebuild,
    // it would have shown a second message and run the callback again, so one run and one message
    // prove it was put off.
    void aRebuildDuringAMessageWaitsForTheOpenOne() {
        int inner = 0;
        dialogs->whileMessageShown = [&] {
            ++inner;
            f4->Timer1Timer();     // a tick: nothing while the grid is half built
            f4->Action1Execute();  // another rebuild: postponed
        };
        f4->Action1Execute();  // no photo: "Oops!"
        QCOMPARE(inner, 1);
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(f4->Timer2->Enabled());  // the postponed one comes after
        // Cleared for two reasons: the callback would postpone yet another rebuild during the next
        // message, and it refers to the local counter, which must not be used after this test
        // ends.
        dialogs->whileMessageShown = nullptr;
        f4->Timer2Timer();
        QCOMPARE(dialogs->messages.size(), 2);
    }

    void extremesDoNotBreak_data() {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<int>("shapesAt100");
        QImage distinct(100, 100, QImage::Format_ARGB32);
        // The multiplier spreads 10,000 different colours over nearly the whole 24-bit range. The
        // largest is 9999 * 1677 = 16768323, still below 2^24 = 16777216, so the product doesn't
        // spill into the alpha byte.
        for (int i = 0; i < 10000; ++i)
            distinct.setPixel(i % 100, i / 100, 0xFF000000u | quint32(i * 1677));
        QTest::newRow("1 x 1") << Filled(1, 1, 0xFF808080u) << 1;
        QTest::newRow("one colour") << Filled(64, 48, 0xFF123456u) << 1;
        // -1 switches off the check for a fixed number of shapes; the comparison with the occupied
        // cells still applies.
        QTest::newRow("10,000 colours") << distinct << -1;
    }

    void extremesDoNotBreak() {
        QFETCH(QImage, photo);
        QFETCH(int, shapesAt100);
        f4->show();
        Load(photo);
        // The two ends of both track bars' use, in all four pairings. At scale 0 the shapes have
        // no size but must still exist, since the shape count is compared with the occupied cells
        // whatever the scale.
        for (double resolution : {10.0, 100.0})
            for (double scale : {0.0, 100.0}) {
                f4->TrackBar3->setValue(resolution);
                f4->TrackBar5->setValue(scale);
                f4->Action1Execute();
                int occupied = 0;
                for (int i = 0; i < app->study.Grid().CellCount; ++i)
                    occupied += app->study.Grid().Cells[i].Count > 0;
                QCOMPARE(f4->Scene.ShapeCount(), occupied);
                if (resolution == 100 && shapesAt100 > 0)
                    QCOMPARE(occupied, shapesAt100);
                // Grabbing forces a real drawing pass, so an OpenGL failure would show up in
                // Failure at the end.
                QVERIFY(!f4->Viewport3D1->grabFramebuffer().isNull());
            }
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(f4->Viewport3D1->Failure().isEmpty());
    }

    // Each colour space's rebuild draws one shape for every cell that holds a
    // ten-thousandth of the pixels, counted here pixel by pixel.
    void colourSpacesRebuildTheirCells_data() {
        QTest::addColumn<int>("space");
        for (const ColorSpace s : AllColorSpaces)
            QTest::newRow(InfoOf(s).name) << int(s);
    }

    void colourSpacesRebuildTheirCells() {
        QFETCH(int, space);
        const auto chosen = ColorSpace(space);
        QImage photo(160, 120, QImage::Format_ARGB32);
        // Red runs with x and green with y over the full 0 to 255, while blue varies with their
        // product, so the 19,200 pixels spread over many cells of any space, some holding just one
        // pixel.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 119, (x * y) % 256));
        Load(photo);
        // Indexed by the ColorSpace value, so the order here must be that of the enum.
        QAction* items[] = {app->Form1->SpaceRgbItem, app->Form1->SpaceHsvItem, app->Form1->SpaceLabItem,
                            app->Form1->SpaceOklabItem, app->Form1->SpaceLchItem, app->Form1->SpaceOklchItem};
        items[space]->trigger();
        QVERIFY(items[space]->isChecked());
        for (const int n : {10, 50}) {
            f4->TrackBar3->setValue(n);
            f4->Action1Execute();
            std::vector<int> pixels(std::size_t(n) * n * n, 0);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x)
                    ++pixels[SpaceCellOf(chosen, photo.pixel(x, y), n)];
            // Integer division sets the threshold: a single pixel gives 10000 / 19200 = 0 and
            // draws nothing, two give 20000 / 19200 = 1 and count. The product peaks at
            // 192,000,000, well within an int.
            const int expected = int(std::count_if(pixels.begin(), pixels.end(), [](int c) { return c * 10000 / 19200 >= 1; }));
            QCOMPARE(f4->Scene.ShapeCount(), expected);
            QCOMPARE(app->study.Grid().Space, chosen);
        }
        SaveScreenshot(f4->Viewport3D1->grabFramebuffer(), (QStringLiteral("space-") + InfoOf(chosen).id).toUtf8().constData());
        // RGB has its own axes flag; the other spaces bring a list of axes instead, and the two
        // must not appear together.
        QCOMPARE(f4->Scene.RgbAxes, chosen == ColorSpace::Rgb);
        QCOMPARE(f4->Scene.SpaceAxes.empty(), chosen == ColorSpace::Rgb);
        // Kept when another photo comes.
        Load(Filled(8, 8, 0xFF3366CCu));
        QCOMPARE(app->study.Grid().Space, chosen);
        QCOMPARE(f4->Scene.ShapeCount(), 1);
        QVERIFY(dialogs->messages.isEmpty());
    }

    // No OpenGL context is current here, so Initialize has to fail and leave a readable reason
    // rather than call into OpenGL.
    void rendererWithoutAContextSaysWhy() {
        SceneRenderer renderer;
        QVERIFY(!renderer.Initialize());
        QVERIFY(renderer.error().contains(QStringLiteral("OpenGL")));
        renderer.Render(f4->Scene, QSize(10, 10), 0xFFFFFFFFu);  // no context: draws nothing, does not crash
    }

    // OpenGL warmed up while the program waits, in a context of its own and
    // let go: the 3D window then draws its first scene as ever.
    void theViewDrawsAfterTheWarmUp() {
        Viewport3D::WarmUp();
        f4->TrackBar3->setValue(10);
        f4->show();
        Load(Primaries());
        QVERIFY(QTest::qWaitForWindowExposed(f4));
        QVERIFY2(f4->Viewport3D1->Failure().isEmpty(), qPrintable(f4->Viewport3D1->Failure()));
        const QImage frame = f4->Viewport3D1->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        int red = 0, green = 0, blue = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = frame.pixel(x, y);
                // Shading and smoothed edges change the exact colours, so a pixel counts when one
                // channel is clearly high and the other two low. The comparison adds 0 or 1.
                red += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
                green += qGreen(c) > 180 && qRed(c) < 90 && qBlue(c) < 90;
                blue += qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
            }
        QVERIFY(red > 20 && green > 20 && blue > 20);
    }

    // Renders red, green and blue shapes at zero rotation and finds them where
    // a pinhole camera at Z = -400 looking along +Z, Y down, 45 degrees, puts them.
    void picturePutsTheColoursOnTheirAxes() {
        f4->TrackBar3->setValue(10);
        f4->TrackBar5->setValue(10);
        f4->TrackBar4->setValue(400);  // far enough for the whole cube to show
        f4->show();
        f4->resize(1188, 980);
        Load(Primaries());
        QVERIFY(QTest::qWaitForWindowExposed(f4));
        QVERIFY2(f4->Viewport3D1->Failure().isEmpty(), qPrintable(f4->Viewport3D1->Failure()));
        const QImage frame = f4->Viewport3D1->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        SaveScreenshot(frame, "picture-check");
        const double w = frame.width(), h = frame.height();
        // Half the height over the tangent of half the viewing angle. With a frame 900 pixels high
        // this is 450 / 0.4142 = 1086, so red, at depth 800 - 128 = 672, lies 128 * 1086 / 672 =
        // 206 pixels right of the middle, and blue, at depth 928, 149 pixels left of it.
        const double focal = h / 2 / std::tan(22.5 * M_PI / 180);
        auto project = [&](double x, double y, double z) {
            const double depth = z + 400 + 400;
            return QPoint(int(w / 2 + focal * x / depth), int(h / 2 + focal * y / depth));
        };
        // Sorts a pixel into red, green, blue or white background. Anything between, such as a
        // blended edge, gives a question mark and so ends the walk in halfWidth.
        auto dominant = [&](QPoint p) {
            const QRgb c = frame.pixel(p);
            return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90   ? 'r'
                   : qGreen(c) > 180 && qRed(c) < 90 && qBlue(c) < 90 ? 'g'
                   : qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90 ? 'b'
                   : qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240 ? 'w'
                                                                          : '?';
        };
        const QPoint red = project(128, -128, -128), green = project(-128, 128, -128), blue = project(-128, -128, 128);
        QCOMPARE(dominant(red), 'r');
        QCOMPARE(dominant(green), 'g');
        QCOMPARE(dominant(blue), 'b');
        QCOMPARE(dominant(QPoint(int(w / 2), int(h / 2))), 'w');
        QVERIFY(red.x() > w / 2 && red.y() < h / 2);    // red to the right
        QVERIFY(green.y() > h / 2 && green.x() < w / 2);  // green downwards
        // Blue is further away: the same share looks smaller.
        auto halfWidth = [&](QPoint c, char colour) {
            int x = c.x();
            while (x < frame.width() - 1 && dominant(QPoint(x + 1, c.y())) == colour)
                ++x;
            return x - c.x();
        };
        QVERIFY(halfWidth(blue, 'b') < halfWidth(red, 'r'));
        QVERIFY(halfWidth(blue, 'b') > 3);
    }

private:
    // Hides the function of the same name in testsupport for calls made inside this class. It
    // writes a picture only when the environment variable names a folder, so ordinary runs leave
    // no files.
    static void SaveScreenshot(const QImage& image, const char* name) {
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(folder + "/" + name + ".png");
    }
};

// Supplies main with a QApplication and runs the private slots. The class is declared in a source
// file, so the moc output has to be included after it.
QTEST_MAIN(SceneWindowTest)
#include "SceneWindowTest.moc"
