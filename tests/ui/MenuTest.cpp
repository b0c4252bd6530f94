/*
 * Drives the main window's menu through QtTest, triggering actions or sending their shortcuts as
 * key clicks, and checks what they do to the 3D form's position, rotation, track bars and scene.
 * The init slot starts a fresh program before each test and cleanup stops it, so no state passes
 * from one test to the next. A test that needs a scene calls Load first, which goes through the
 * real Open command with a file name queued for the dialog. The 3D form's tick timer is off, so
 * animation advances when a test calls Timer1Timer; rebuilds put off to Timer2 are likewise run by
 * calling its handler.
 */
#include <memory>

#include <QActionGroup>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "SceneBuild.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "platform/Timer.h"

using namespace testsupport;

class MenuTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;

    // Half white, half blue: exactly two colours, so the scene gets two shapes, the number the
    // sphere and cube counts below rely on.
    void Load() {
        QImage photo(40, 10, QImage::Format_ARGB32);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 10; ++y)
                photo.setPixel(x, y, x < 20 ? 0xFFFFFFFFu : 0xFF0000FFu);
        const QString path = dir->filePath("photo.png");
        QVERIFY(SavePng(photo, path));
        // The name has to be queued before the trigger, because trigger() runs the Open command to
        // its end before it returns.
        dialogs->nextOpen = path;
        f1->MenuItem2->trigger();
        QVERIFY(app->study.SceneReady());
    }

    // The key goes to the window as a user's would, so the test covers the shortcut as well as the
    // command behind it. Repeated presses are separate clicks, each running the command once.
    void Keys(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window, key, modifiers);
    }

    // Qt matches an action's shortcut against the active window, so a key sent before activation
    // has finished could be lost. Activation is asynchronous, hence the wait.
    void Activate(QWidget* window) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    void init() {
        // The form pointers are fetched again for every test, as those of the last program are no
        // longer valid once it has stopped.
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        f4->Timer1->SetEnabled(false);  // the test ticks by hand
        Activate(f1);
    }

    void cleanup() { StopProgram(); }

    void theMenuHasEveryCommandAndKey() {
        // Each action becomes one "text=shortcut" string. Texts repeat (Increase, Decrease), so
        // the key is what tells such entries apart, and a command without a key ends in "=".
        QStringList seen;
        for (QAction* a : f1->MenuActions())
            seen << a->text() + "=" + a->shortcut().toString();
        for (const char* expected :
             {"Open=Ctrl+O", "History=Ctrl+H", "Exit=", "Increase=Ctrl+F2", "Decrease=Shift+F2", "Increase=Ctrl+F3",
              "Decrease=Shift+F4", "Left=Ctrl+F5", "Up=Ctrl+F6", "Down=Ctrl+F7", "Right=Ctrl+F8", "In=Ctrl+F9",
              "Out=Shift+F9", "10=Ctrl+Shift+F1", "100=Ctrl+Shift+F10", "Default values=Ctrl+D", "Spheres=Ctrl+S",
              "Cubes=Ctrl+C", "Run=F9", "Pause=F10", "Previous=F5", "Next=F6", "First=Ctrl+F", "Last=Ctrl+L",
              "Update=Ctrl+U", "Start=F7", "Stop=F8", "Parameters=Ctrl+P", "Manual=F1", "About=Ctrl+F1",
              "Whole photo=Esc", "RGB=Ctrl+1", "HSV=Ctrl+2", "CIELAB=Ctrl+3", "Oklab=Ctrl+4", "CIE LCh=Ctrl+5", "Oklch=Ctrl+6",
              "Save view as PNG...=Ctrl+Shift+S", "Export cells as CSV...=Ctrl+E", "Copy colour code=Ctrl+Shift+C",
              "Frame and axis names=Ctrl+G", "Fixed background=Ctrl+B", "Size legend=Ctrl+K", "Fit whole cube=Ctrl+0",
              "Browse every photo format=Ctrl+Shift+A", "Zoom in=Ctrl++", "Zoom out=Ctrl+-",
              "Actual pixels=Ctrl+Alt+1", "Fit photo=Ctrl+Alt+0", "Cells=Ctrl+T",
              "Compare with...=Ctrl+Shift+O", "End comparison=Ctrl+Shift+W", "A and B=Ctrl+Alt+A",
              "Difference=Ctrl+Alt+D", "Main colours=Ctrl+M", "None=", "sRGB=", "Display P3=",
              "Adobe RGB (1998)=", "Rec. 2020=", "The photo's profile=", "Profile from file...=",
              "Gamut warning=Ctrl+Shift+G", "Gamut warning colour...="})
            QVERIFY2(seen.contains(QString::fromUtf8(expected)), expected);
        // The list above names fewer than 75 entries; the total catches a command added to or
        // dropped from the menu without being listed. Change both together.
        QCOMPARE(seen.size(), 75);
        // Every aid starts off, and so does browsing every format.
        for (QAction* aid : {f1->FrameItem, f1->FixedBackgroundItem, f1->SizeLegendItem, f1->BrowseEveryItem})
            QVERIFY(aid->isCheckable() && !aid->isChecked());
        // Every key does one thing.
        QStringList keys;
        // Two actions sharing a shortcut make it ambiguous in Qt, and then neither is triggered.
        // Actions without a key are left out, since their empty strings would count as duplicates.
        for (QAction* a : f1->MenuActions())
            if (!a->shortcut().isEmpty()) {
                QVERIFY2(!keys.contains(a->shortcut().toString()), qPrintable(a->shortcut().toString()));
                keys << a->shortcut().toString();
            }
        QStringList menus;
        for (QAction* a : f1->MainMenu1->actions())
            menus << a->text();
        // The order counts as well as the names: the next check takes the View menu by its
        // position, index 1.
        QCOMPARE(menus, (QStringList{"File", "View", "Shapes", "Animation", "Navigation", "Slide show", "Parameters", "Help"}));
        // The 3D view's zoom and the photo's are named apart: View > Zoom and View > Photo zoom.
        QStringList viewEntries;
        for (QAction* a : f1->MainMenu1->actions().at(1)->menu()->actions())
            if (!a->isSeparator())
                viewEntries << a->text();
        // Exactly one plain "Zoom": a second entry with that text would make the two zooms
        // impossible to tell apart.
        QCOMPARE(viewEntries.count("Zoom"), 1);
        QVERIFY(viewEntries.contains("Photo zoom"));
        // An action's associated objects are those it has been added to, so this proves that Zoom
        // in sits in the photo's zoom menu.
        QCOMPARE(f1->ZoomInItem->associatedObjects().contains(f1->PhotoZoomMenu), true);
        // Spheres is the choice at the start, Cubes is not.
        QVERIFY(f1->MenuItem49->isChecked() && !f1->MenuItem50->isChecked());
        // One exclusive choice, drawn as radio items.
        QActionGroup* shapes = f1->MenuItem49->actionGroup();
        QVERIFY(shapes && shapes == f1->MenuItem50->actionGroup());
        // Exclusive, unlike ExclusiveOptional, means that triggering the checked item cannot
        // uncheck it, which the second trigger below confirms.
        QCOMPARE(shapes->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        f1->MenuItem50->trigger();
        QVERIFY(!f1->MenuItem49->isChecked() && f1->MenuItem50->isChecked());
        f1->MenuItem50->trigger();  // chosen again: stays chosen
        QVERIFY(f1->MenuItem50->isChecked());
    }

    void moveStopsAtTheLimitAndTheTrackBarFollows() {
        Load();
        // Each press moves by 5, so 50 presses go from 0 to the limit: 50 x -5 = -250. One more
        // press must change nothing.
        Keys(f1, Qt::Key_F5, Qt::ControlModifier, 50);  // Left
        QCOMPARE(f4->Dummy1.Position.X, -250.0f);
        QCOMPARE(f4->TrackBar1->Value(), -250.0);
        Keys(f1, Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(f4->Dummy1.Position.X, -250.0f);
        // A step away from the limit still works: -250 + 5 = -245.
        Keys(f1, Qt::Key_F8, Qt::ControlModifier);  // Right
        QCOMPARE(f4->Dummy1.Position.X, -245.0f);
        // Up lowers Y. The 50th press reaches -250 and the 51st is ignored, so the limit is tested
        // in the same run.
        Keys(f1, Qt::Key_F6, Qt::ControlModifier, 51);  // Up
        QCOMPARE(f4->Dummy1.Position.Y, -250.0f);
        QCOMPARE(f4->TrackBar2->Value(), -250.0);
        Keys(f1, Qt::Key_F7, Qt::ControlModifier);  // Down
        QCOMPARE(f4->Dummy1.Position.Y, -245.0f);
        // The flag must be down again after the commands; while it is up, changes of the track
        // bars are not acted on.
        QVERIFY(!app->State.SyncingTrackBars);
    }

    void zoomInFromBetweenStepsPassesZeroOnce() {
        Load();
        f4->TrackBar4->setValue(2);
        QCOMPARE(f4->Dummy1.Position.Z, 2.0f);
        // The limit is tested before the step, not after it: 2 is still above 0, so the step of 5
        // is taken whole and lands on -3. The track bar cannot follow below its minimum and shows
        // 0.
        Keys(f1, Qt::Key_F9, Qt::ControlModifier);  // In
        QCOMPARE(f4->Dummy1.Position.Z, -3.0f);
        QCOMPARE(f4->TrackBar4->Value(), 0.0);
        Keys(f1, Qt::Key_F9, Qt::ControlModifier);
        QCOMPARE(f4->Dummy1.Position.Z, -3.0f);
        // From -3, 80 steps give 397, still under 400, so the 81st is taken and gives 402. The
        // other 19 presses do nothing, and the track bar stops at its maximum of 400.
        Keys(f1, Qt::Key_F9, Qt::ShiftModifier, 100);  // Out
        QCOMPARE(f4->Dummy1.Position.Z, 402.0f);
        QCOMPARE(f4->TrackBar4->Value(), 400.0);
    }

    void rotationHasNoLimitUntilTheAnimationRuns() {
        Load();
        Keys(f1, Qt::Key_F10, Qt::NoModifier);  // Pause
        QVERIFY(app->State.AnimationPaused);
        // 91 x 2 = 182: the command adds its step without wrapping at 180. The wrap comes with the
        // next tick that turns the scene.
        Keys(f1, Qt::Key_F2, Qt::ControlModifier, 91);
        QCOMPARE(f4->Dummy1.RotationAngle.X, 182.0f);
        f4->Timer1Timer();  // paused: no turn
        QCOMPARE(f4->Dummy1.RotationAngle.X, 182.0f);
        Keys(f1, Qt::Key_F9, Qt::NoModifier);  // Run
        f4->Timer1Timer();
        QCOMPARE(f4->Dummy1.RotationAngle.X, -177.0f);  // 182 + 50 x 0.02 - 360
        // The Y speed is 0 at the start, so the tick left Y alone and three steps of -2 give -6.
        Keys(f1, Qt::Key_F3, Qt::ShiftModifier, 3);
        QCOMPARE(f4->Dummy1.RotationAngle.Y, -6.0f);
        Keys(f1, Qt::Key_F4, Qt::ControlModifier);
        // One step of 2 plus the tick's share, speed 2 x 0.02 = 0.04. The sum is not exact in a
        // float, so it is compared with a tolerance.
        QVERIFY(qAbs(f4->Dummy1.RotationAngle.Z - 2.04f) < 1e-4);
    }

    void pauseStopsRotationButNotBlinkOrDayNight() {
        Load();
        app->State.ColourOfInterest = 0xFFFFFFFFu;  // as the readout over a white pixel
        f1->MenuItem58->trigger();
        // Taken as a copy before the ticks; with the X speed at 50, even one unpaused tick would
        // change it.
        const Vec3f before = f4->Dummy1.RotationAngle;
        // The cell is looked up by colour at resolution 50, the one the scene was built with. Its
        // sphere is the one that should blink, being the colour of interest.
        const ColorCell& white = app->study.Grid().Cells[CellIndex(0xFFFFFFFFu, 50)];
        QList<bool> visible;
        for (int tick = 0; tick < 4; ++tick) {
            f4->Timer1Timer();
            visible << f4->Scene.ShapeAt(white.Sphere).Visible;
        }
        // Four ticks are enough to see the shape go and come back: hidden on the second and third,
        // shown again on the fourth.
        QCOMPARE(visible, (QList<bool>{true, false, false, true}));
        QCOMPARE(f4->Dummy1.RotationAngle.X, before.X);
        QCOMPARE(f4->Dummy1.RotationAngle.Z, before.Z);
        QCOMPARE(f4->Viewport3D1->Color(), GreyOf(252));  // held at white by the bounce, then three steps down
        QVERIFY(f4->Label1->text().startsWith(QStringLiteral("Resolution=50  Scale=50")));
    }

    void defaultValuesMoveTheTrackBarsButKeepTheScene() {
        Load();
        // These two changes are made with the flag down, so they do move the scene: Z goes to 100
        // and X to 30.
        f4->TrackBar4->setValue(100);
        f4->TrackBar1->setValue(30);
        f4->Dummy1.RotationAngle = {10, 20, 30};
        app->State.SyncingTrackBars = true;  // as if the track bars showed other values
        f4->TrackBar3->setValue(80);
        f4->TrackBar5->setValue(10);
        app->State.SyncingTrackBars = false;
        Keys(f1, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f4->Dummy1.RotationAngle.X, 0.0f);
        QCOMPARE(f4->Dummy1.RotationAngle.Z, 0.0f);
        QCOMPARE(f4->Dummy1.Position.X, 0.0f);
        // X goes back to 0, but the distance stays at 100 although its track bar returns to 0.
        // That difference is what the test pins down.
        QCOMPARE(f4->Dummy1.Position.Z, 100.0f);
        QCOMPARE(f4->TrackBar1->Value(), 0.0);
        QCOMPARE(f4->TrackBar3->Value(), 50.0);
        QCOMPARE(f4->TrackBar4->Value(), 0.0);
        QCOMPARE(f4->TrackBar5->Value(), 50.0);
        // Resolution and scale went from 80 and 10 back to 50 on their track bars, yet no rebuild
        // may be pending: the scene was built with 50 all along.
        QVERIFY(!f4->Timer2->Enabled());
        QVERIFY(!app->State.SyncingTrackBars);
    }

    void resolutionSchedulesOneRebuildAndShapesRebuildAtOnce() {
        Load();
        // Choosing the resolution already in force must not start the timer, or each repeat would
        // cost a needless rebuild.
        Keys(f1, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);  // 50 while 50
        QVERIFY(!f4->Timer2->Enabled());
        Keys(f1, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);  // 60
        QVERIFY(f4->Timer2->Enabled());
        QCOMPARE(f4->TrackBar3->Value(), 60.0);
        // Called by hand instead of waiting for the interval. The grid changes only here; the key
        // press merely moved the track bar and started the timer.
        f4->Timer2Timer();
        QCOMPARE(app->study.Grid().Resolution, 60);

        Keys(f1, Qt::Key_C, Qt::ControlModifier);  // Cubes
        QCOMPARE(app->study.Settings().UseCubes, 1);
        QVERIFY(f1->MenuItem50->isChecked() && !f1->MenuItem49->isChecked());
        // One cube for each of the photo's two colours, and no sphere left over from the scene
        // before.
        QCOMPARE(f4->Scene.ShapeCount(ShapeKind::Cube), 2);
        QCOMPARE(f4->Scene.ShapeCount(ShapeKind::Sphere), 0);
        // The shape counts would be the same after a second rebuild, so the revision, which grows
        // with it, is the evidence that one took place.
        const std::uint64_t before = f4->Scene.Revision();
        Keys(f1, Qt::Key_C, Qt::ControlModifier);  // again: rebuilds all the same
        QVERIFY(f4->Scene.Revision() > before);
        QVERIFY(f1->MenuItem50->isChecked());
        Keys(f1, Qt::Key_S, Qt::ControlModifier);  // Spheres
        QCOMPARE(f4->Scene.ShapeCount(ShapeKind::Sphere), 2);
        QVERIFY(f1->MenuItem49->isChecked() && !f1->MenuItem50->isChecked());
    }

    // The same shortcuts must work while the 3D form is the active window, not just the main one.
    // Two steps of 5 give X = 10.
    void shortcutsWorkInTheThreeDWindow() {
        Load();
        Activate(f4);
        Keys(f4, Qt::Key_F8, Qt::ControlModifier, 2);  // Right
        QCOMPARE(f4->Dummy1.Position.X, 10.0f);
        Keys(f4, Qt::Key_F10, Qt::NoModifier);
        QVERIFY(app->State.AnimationPaused);
        Keys(f4, Qt::Key_F9, Qt::NoModifier);
        QVERIFY(!app->State.AnimationPaused);
    }

    void windowsAndTheManual() {
        Keys(f1, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(app->Form6->isVisible());
        // A window just opened may take the activation, so the main form is activated again before
        // the next shortcut is sent to it.
        Activate(f1);
        Keys(f1, Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(app->Form5->isVisible());
        Activate(f1);
        Keys(f1, Qt::Key_F1, Qt::NoModifier);  // no manual at all: nothing
        QVERIFY(dialogs->opened.isEmpty());
        // The program's own manual, beside it as in the build, then installed
        // in PREFIX/share/kelvaro beside PREFIX/bin; Kelvaro.chm comes first.
        QVERIFY(QDir().mkpath(dir->filePath("share/kelvaro")) && QDir().mkpath(dir->filePath("bin")));
        QVERIFY(WriteFile(dir->filePath("share/kelvaro/kelvaro-manual.html"), "<html/>"));
        app->State.AppDir = dir->filePath("bin");
        f1->MenuItem59->trigger();
        app->State.AppDir = dir->path();
        QVERIFY(WriteFile(dir->filePath("kelvaro-manual.html"), "<html/>"));
        f1->MenuItem59->trigger();
        // The HTML manual still lies in the same folder, so opening the .chm shows that it takes
        // precedence, not just that it can be found.
        QVERIFY(WriteFile(dir->filePath("Kelvaro.chm"), "manual"));
        f1->MenuItem59->trigger();
        QCOMPARE(dialogs->opened, (QStringList{dir->filePath("share/kelvaro/kelvaro-manual.html"),
                                               dir->filePath("kelvaro-manual.html"), dir->filePath("Kelvaro.chm")}));
    }

    // Placed as before, but never sticking out of the screen's free area.
    void windowsAreKeptOnTheScreen() {
        Load();
        const QRect area = f1->screen()->availableGeometry();
        for (QWidget* window : {static_cast<QWidget*>(app->Form6), static_cast<QWidget*>(f4)}) {
            // Hidden first because the correction is made as the window is shown. Only a corner of
            // about 100 x 15 pixels would fit at this place.
            window->hide();
            window->move(area.right() - 100, area.bottom() - 15);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY2(area.contains(window->frameGeometry()), qPrintable(window->objectName()));
        }
        f4->hide();
        f4->move(area.left() - 300, area.top() + 10);  // partly off to the left, then shown again by the tick
        f1->Timer1Timer();
        QVERIFY(f4->isVisible());
        QVERIFY(area.contains(f4->frameGeometry()));
        QCOMPARE(f4->frameGeometry().top(), area.top() + 10);  // moved no further than needed
    }

    void everyKeyBeforeAPhotoLeavesTheViewAlone() {
        const Qt::Key fkeys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
                                 Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10};
        // Sends each function key with Ctrl and with Shift. With no scene, neither the shift,
        // rotation and zoom commands nor the navigation keys after them may leave a trace, so
        // every value checked below is still 0.
        for (const Qt::Key key : fkeys)
            for (const Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
                Keys(f1, key, m);
        Keys(f1, Qt::Key_U, Qt::ControlModifier);
        Keys(f1, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(f4->Dummy1.RotationAngle.X, 0.0f);
        QCOMPARE(f4->Dummy1.RotationAngle.Y, 0.0f);
        QCOMPARE(f4->Dummy1.Position.X, 0.0f);
        QCOMPARE(f4->Dummy1.Position.Y, 0.0f);
        QCOMPARE(f4->Dummy1.Position.Z, 0.0f);
        QVERIFY(f1->windowTitle() == QStringLiteral("Kelvaro"));
        f4->Timer1Timer();  // no scene: no tick
        QCOMPARE(f4->Viewport3D1->Color(), 0xFFFFFFFFu);
        // The label still has its initial text; a tick that ran would have replaced it with the
        // resolution and scale line.
        QCOMPARE(f4->Label1->text(), QStringLiteral("Label1"));
        // A failed load blocks the view commands again.
        Load();
        // One byte that no JPEG reader can decode: the open fails after a good photo has been
        // loaded, and the scene must stop counting as ready.
        QVERIFY(WriteFile(dir->filePath("bad.jpg"), "x"));
        dialogs->nextOpen = dir->filePath("bad.jpg");
        f1->MenuItem2->trigger();
        QVERIFY(!app->study.SceneReady());
        // With a scene this key would move X to -5; it stays at 0. The failed load is reported
        // exactly once.
        Keys(f1, Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(f4->Dummy1.Position.X, 0.0f);
        QVERIFY(dialogs->errors.size() == 1);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include after
// it is needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MenuTest)
#include "MenuTest.moc"
