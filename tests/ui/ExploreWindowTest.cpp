#include <cmath>
#include <memory>

#include <QLabel>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTest>

#include "AppContext.h"
#include "ColorCount.h"
#include "ImageViewer.h"
#include "PhotoExplorer.h"
#include "PhotoLoader.h"
#include "ShapeGestures.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "platform/Timer.h"

using namespace testsupport;

// The link between the two views: shapes named and clicked in the 3D view,
// their pixels shown in the photo; a region of the photo counted alone.
class ExploreWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;

    void Load(const QImage& photo, const QString& name = QStringLiteral("quarters.png")) {
        const QString path = dir->filePath(name);
        QVERIFY(SavePng(photo, path));
        program->Open(path);
        QVERIFY(app->study.SceneReady());
    }

    // For a person to look at: KELVARO_SCREENSHOTS=folder saves what the windows show.
    void SaveScreenshots(const QString& stem) {
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        f1->grab().save(folder + "/" + stem + "-main.png");
        f4->grab().save(folder + "/" + stem + "-3d.png");
    }

    // Keys reach a window's shortcuts once it is the active one.
    void Esc(QWidget* window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        QVERIFY(HoldStill(app, 10, 20));
        f4->TrackBar4->setValue(400);  // the whole cube in sight
        f4->Dummy1.Position.Z = 400;
        f4->show();
        QVERIFY(QTest::qWaitForWindowExposed(f4));
        Load(Quarters());
    }

    void cleanup() { StopProgram(); }

    void hoverNamesTheShape() {
        MoveOver(f4, CornerOf(f4, 0xFF00FF00u));
        const QString info = f4->Gestures->InfoText();
        QVERIFY2(info.startsWith(QStringLiteral("Cell 90: R 0-28, G 255-255, B 0-28   #00FF00   1800 pixels   37.50%")),
                 qPrintable(info));
        MoveOver(f4, QPoint(3, 3));  // the empty corner
        QVERIFY2(f4->Gestures->InfoText().isEmpty(), qPrintable(f4->Gestures->InfoText()));
        // In a narrow window the box breaks into lines and stays whole in the view.
        f4->resize(330, f4->height());
        QTest::qWait(50);
        const auto* box = f4->Viewport3D1->findChild<QLabel*>(QStringLiteral("ShapeInfo"));
        QVERIFY(box);
        MoveOver(f4, CornerOf(f4, 0xFF00FF00u));
        QVERIFY(f4->Gestures->InfoText().endsWith(QStringLiteral("1800 pixels   37.50%")));
        QVERIFY2(f4->Viewport3D1->rect().contains(box->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5 wide").arg(box->x()).arg(box->y()).arg(box->width())
                                .arg(box->height()).arg(f4->Viewport3D1->width())));
        QVERIFY(box->height() >= box->sizeHint().height() && box->width() >= box->minimumSizeHint().width());
    }

    void clickMarksTheCellsPixels() {
        QWidget* view = f4->Viewport3D1;
        QTest::mouseClick(view, Qt::LeftButton, {}, CornerOf(f4, 0xFF00FF00u));
        QVERIFY(app->State.AnimationPaused);  // the press still does what it did
        ImageViewer* viewer = f1->ImageViewer1;
        QVERIFY(viewer->ShowsInstead());
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 1800 pixels (37.50%)"));
        // Shift+click adds the blue cell; the picture keeps both colours, dims the rest.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, CornerOf(f4, 0xFF0000FFu));
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 2700 pixels (56.25%)"));
        // Whole under the photo at the window's start size, in its tip and on the photo.
        QCOMPARE(f1->size().width(), 1187);
        QCOMPARE(f1->ExploreLabel->toolTip(), f1->Explorer->Text());
        QCOMPARE(f1->ExploreLabel->text().replace('\n', "   "), f1->Explorer->Text());
        QCOMPARE(viewer->Caption(), f1->Explorer->Text());
        MoveOver(f4, CornerOf(f4, 0xFF0000FFu));
        SaveScreenshots(QStringLiteral("marked"));
        const QImage& photo = viewer->Bitmap();
        QImage shown = viewer->grab().toImage();
        const QRectF fitted = viewer->FittedRect();
        auto shownAt = [&](int x, int y) {
            return shown.pixel(int(fitted.x() + (x + 0.5) * fitted.width() / photo.width()),
                               int(fitted.y() + (y + 0.5) * fitted.height() / photo.height())) | 0xFF000000u;
        };
        QCOMPARE(shownAt(35, 10), 0xFF00FF00u);
        QCOMPARE(shownAt(65, 10), 0xFF0000FFu);
        QCOMPARE(shownAt(10, 10), 0xFF303030u);
        QCOMPARE(shownAt(65, 50), 0xFF303030u);
        // Shift+click on a marked cell takes it away; a click on empty space clears all.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, CornerOf(f4, 0xFF0000FFu));
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 1800 pixels (37.50%)"));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!viewer->ShowsInstead());
        QCOMPARE(f1->Explorer->Text(), QString());
        // A drag is no click; Esc clears the marks too, a rebuild keeps them.
        QTest::mouseClick(view, Qt::LeftButton, {}, CornerOf(f4, 0xFFFF0000u));
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 1200 pixels (25.00%)"));
        const QPoint start = CornerOf(f4, 0xFFFFFFFFu);
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        QTest::mouseMove(view, start + QPoint(40, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(40, 0));
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 1200 pixels (25.00%)"));
        Esc(f4);  // in the 3D window, as in the main one
        QCOMPARE(f1->Explorer->Text(), QString());
        f4->Dummy1.RotationAngle = {0, 0, 0};
        QTest::mouseClick(view, Qt::LeftButton, {}, CornerOf(f4, 0xFFFF0000u));
        QVERIFY(viewer->ShowsInstead());
        f4->Action1Execute();
        QVERIFY(viewer->ShowsInstead());
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 1200 pixels (25.00%)"));
    }

    void aRegionHasItsOwnDistribution() {
        ImageViewer* viewer = f1->ImageViewer1;
        const QRect fitted = viewer->FittedRect();
        auto viewPoint = [&](double x, double y) {
            return QPoint(int(fitted.x() + x * fitted.width() / 80.0), int(fitted.y() + y * fitted.height() / 60.0));
        };
        // From inside the red band to the middle of the green one, rows 10 to 39.
        QTest::mousePress(viewer, Qt::LeftButton, {}, viewPoint(10.5, 10.5));
        QTest::mouseMove(viewer, viewPoint(30, 25));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, viewPoint(34.5, 39.5));
        const PhotoRegion region = app->study.A().Region;
        QCOMPARE(region, (PhotoRegion{10, 10, 25, 30}));
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Region 25 x 30 at 10,10"));
        // The 3D view counts the region alone: red 10 of 25 columns, green 15.
        const CellCounts expected = CountCells(RegionView(ViewOf(viewer->Bitmap()), region), 10);
        QCOMPARE(app->study.GridCounts().perCell, expected.perCell);
        QCOMPARE(app->study.Grid().Cells[CellIndex(0xFFFF0000u, 10)].Count, 4000);
        QCOMPARE(app->study.Grid().Cells[CellIndex(0xFF00FF00u, 10)].Count, 6000);
        QCOMPARE(f4->Scene.ShapeCount(), 2);
        // Marks count within the region, as shares of it.
        QTest::mouseClick(f4->Viewport3D1, Qt::LeftButton, {}, CornerOf(f4, 0xFF00FF00u));
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Region 25 x 30 at 10,10   Marked: 450 pixels (60.00%)"));
        QCOMPARE(f1->ExploreLabel->text().replace('\n', "   "), f1->Explorer->Text());
        SaveScreenshots(QStringLiteral("region"));
        // Kept through a change of resolution and a reload; a click is no region.
        f1->MenuItem31->trigger();  // resolution 20
        f4->Timer2Timer();
        QCOMPARE(app->study.A().Region, region);
        QCOMPARE(app->study.GridCounts().total, 750u);
        f1->MenuItem54->trigger();  // Update: the same photo again
        QCOMPARE(app->study.A().Region, region);
        // A click marks the white pixel's colours, none of them in the region.
        QTest::mouseClick(viewer, Qt::LeftButton, {}, viewPoint(70, 50));
        QCOMPARE(app->study.A().Region, region);
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Region 25 x 30 at 10,10   Marked: 0 pixels (0.00%)"));
        // Esc: the whole photo again, with its white pixels marked; Esc again, no marks.
        Esc(f1);
        QVERIFY(app->study.A().Region.IsEmpty());
        QCOMPARE(app->study.GridCounts().total, 4800u);
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 900 pixels (18.75%)"));
        Esc(f1);
        QCOMPARE(f1->Explorer->Text(), QString());
        // A region, then another photo: the region goes.
        QTest::mousePress(viewer, Qt::LeftButton, {}, viewPoint(0, 0));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, viewPoint(200, 200));  // past the photo: clamped
        QCOMPARE(app->study.A().Region, (PhotoRegion{0, 0, 80, 60}));
        Load(Filled(30, 20, 0xFF123456u), QStringLiteral("other.png"));
        QVERIFY(app->study.A().Region.IsEmpty());
        QCOMPARE(app->study.GridCounts().total, 600u);
    }

    // A photo that fails to load changes nothing that is shown: the old
    // photo, its region's distribution, the marks and their texts stay
    // until a photo loads.
    void aFailedLoadChangesNothingShown() {
        ImageViewer* viewer = f1->ImageViewer1;
        const QRect fitted = viewer->FittedRect();
        QTest::mousePress(viewer, Qt::LeftButton, {}, fitted.topLeft() + QPoint(5, 5));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, fitted.center());
        const PhotoRegion region = app->study.A().Region;
        QVERIFY(!region.IsEmpty());
        QTest::mouseClick(f4->Viewport3D1, Qt::LeftButton, {}, CornerOf(f4, 0xFFFF0000u));
        QVERIFY(viewer->ShowsInstead());
        const QString text = f1->Explorer->Text(), caption = f1->windowTitle();
        const std::uint64_t counted = app->study.GridCounts().total;
        QVERIFY(text.startsWith("Region") && text.contains("Marked"));
        QVERIFY(WriteFile(dir->filePath("broken.png"), "not a picture"));
        program->Open(dir->filePath("broken.png"));
        QCOMPARE(dialogs->errors.size(), 1);
        QCOMPARE(app->study.A().Region, region);
        QVERIFY(viewer->ShowsInstead());
        QCOMPARE(viewer->Bitmap().size(), QSize(80, 60));
        QCOMPARE(f1->Explorer->Text(), text);
        QCOMPARE(f1->ExploreLabel->text().replace('\n', "   "), text);
        QCOMPARE(viewer->Caption(), text);
        QCOMPARE(f1->windowTitle(), caption);
        QCOMPARE(app->study.GridCounts().total, counted);
        // Another photo that loads: the region and marks were the old one's.
        Load(Filled(30, 20, 0xFF123456u), QStringLiteral("other.png"));
        QVERIFY(app->study.A().Region.IsEmpty());
        QVERIFY(!viewer->ShowsInstead());
        QCOMPARE(f1->Explorer->Text(), QString());
    }
};

QTEST_MAIN(ExploreWindowTest)
#include "ExploreWindowTest.moc"
