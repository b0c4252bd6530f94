/*
 * Checks the Parameters window and the About box by setting track bars, clicking buttons and
 * calling timer handlers directly, then reading the shared state, the other forms' timers and the
 * scene's materials. Every test runs on a freshly started program, and those that need a scene
 * load a one-colour photo through the Open command. The last two tests read window properties from
 * the X server and skip themselves on any other platform; the first of them also starts its own
 * window manager if none is running.
 */
#include <algorithm>
#include <memory>

#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "BuildSettings.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "platform/Timer.h"
#include "platform/TrackBar.h"
#include "platform/TitleBar.h"

using namespace testsupport;

class ParametersAboutTest : public ProgramTest {
    Q_OBJECT

    TForm3* f3 = nullptr;
    TForm5* f5 = nullptr;

    // A single colour, so the grid has one cell in use, the one the grey-level test looks up.
    void Load() {
        const QString path = dir->filePath("photo.png");
        QVERIFY(SavePng(Filled(4, 4, 0xFF00FF00u), path));
        dialogs->nextOpen = path;
        app->Form1->MenuItem2->trigger();
        QVERIFY(app->study.SceneReady());
    }

    // In the order of the track bars, so that one comparison covers the whole window. The presets
    // change just the first three, which is why some checks take mid(0, 3).
    QList<double> Values() const {
        return {f3->TrackBar1->Value(), f3->TrackBar2->Value(), f3->TrackBar3->Value(), f3->TrackBar4->Value(),
                f3->TrackBar5->Value(), f3->TrackBar6->Value(), f3->TrackBar7->Value()};
    }

    // Does nothing unless KELVARO_SCREENSHOTS names a folder, so ordinary runs write no pictures.
    static void SaveScreenshot(QWidget* window, const char* name) {
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(folder + "/" + name + ".png");
    }


private slots:
    void init() {
        StartProgram();
        f3 = app->Form3;
        f5 = app->Form5;
        // Stops the animation, which could otherwise change the day-night state between a test's
        // steps.
        app->Form4->Timer1->SetEnabled(false);
        app->Form1->show();
    }

    void cleanup() { StopProgram(); }

    void parametersStartWithPresetOne() {
        QCOMPARE(f3->windowTitle(), QStringLiteral("Animation parameters"));
        QCOMPARE(Values(), (QList<double>{50, 0, 2, 3, 20, 20, 5}));
        QCOMPARE(f3->TrackBar1->Min(), -100.0);
        QCOMPARE(f3->TrackBar4->Max(), 20.0);
        QCOMPARE(f3->TrackBar6->Max(), 50.0);
        QCOMPARE(f3->TrackBar7->Max(), 10.0);
        QCOMPARE(app->State.DayNightSpeed, 1);  // TrackBar4 shows 3, the mode runs at 1
        // Filling in the start values must not leave a rebuild pending. The 500 ms are the pause
        // after the last change before the scene is rebuilt.
        QVERIFY(!f3->Timer1->Enabled());
        QCOMPARE(f3->Timer1->Interval(), 500);
        QCOMPARE(f3->GroupBox5->title(), QStringLiteral("Diffuse color"));
        QCOMPARE(f3->Button5->text(), QStringLiteral("Run"));
    }

    void parametersCloseThemselvesBeforeAPhoto() {
        app->Form1->MenuItem40->trigger();
        QVERIFY(!f3->isVisible());  // not even for a moment
        // A second look after the event loop has run, in case something queued by the command
        // shows the window late.
        QTest::qWait(20);
        QVERIFY(!f3->isVisible());
        Load();
        app->Form1->MenuItem40->trigger();
        QTest::qWait(20);
        QVERIFY(f3->isVisible());
        SaveScreenshot(f3, "parameters");
        f3->Button6->click();  // Close
        QVERIFY(!f3->isVisible());
        QCOMPARE(Values()[0], 50.0);  // kept
    }

    void presetsAndResetInTheirOrder() {
        app->State.AnimationPaused = true;
        // The presets set the first three values and leave the other four as they are. Button2's
        // are the ones the program starts with.
        f3->Button3->click();
        QCOMPARE(Values(), (QList<double>{-70, 20, 45, 3, 20, 20, 5}));
        QVERIFY(app->State.AnimationPaused);  // a preset does not un-pause
        f3->Button4->click();
        QCOMPARE(Values().mid(0, 3), (QList<double>{0, -100, 80}));
        f3->Button2->click();
        QCOMPARE(Values().mid(0, 3), (QList<double>{50, 0, 2}));
        // Moved off their start values, so that the Reset below can be seen to restore them: it
        // clears the first three to 0 but brings these back to 20 and 5.
        f3->TrackBar5->setValue(33);
        f3->TrackBar7->setValue(9);
        f3->Button1->click();  // Reset
        QCOMPARE(Values(), (QList<double>{0, 0, 0, 3, 20, 20, 5}));
        // TrackBar4 already showed 3: no change, the speed keeps its size 1.
        QCOMPARE(app->State.DayNightSpeed, 1);
        f3->Button5->click();  // Run
        QVERIFY(!app->State.AnimationPaused);
    }

    void dayNightSpeedFollowsChangesAndClicks() {
        // The sign is the direction, the size is the speed. A change of the track bar stores its
        // value cut to a whole number, 7.8 to 7, and positive whichever way it was going.
        app->State.DayNightSpeed = -1;
        f3->TrackBar4->setValue(7.8);
        QCOMPARE(app->State.DayNightSpeed, 7);
        app->State.DayNightSpeed = -7;  // darkening
        Load();
        f3->show();
        QVERIFY(QTest::qWaitForWindowExposed(f3));
        const double before = f3->TrackBar4->Value();
        // A QSlider set to the value it already has sends no change, so this alone leaves the
        // speed at -7.
        f3->TrackBar4->slider()->setValue(f3->TrackBar4->slider()->value());
        // The release is handled separately from a change of value and makes the speed positive
        // again, 7, though the track bar hasn't moved.
        QTest::mouseRelease(f3->TrackBar4->slider(), Qt::LeftButton);  // a click on an unchanged value
        QCOMPARE(f3->TrackBar4->Value(), before);
        QCOMPARE(app->State.DayNightSpeed, 7);
        f3->TrackBar4->setValue(0);
        QCOMPARE(app->State.DayNightSpeed, 0);
    }

    void greyLevelsRebuildOnceAfterABurst() {
        Load();
        f3->TrackBar5->setValue(50);
        QVERIFY(f3->Timer1->Enabled());
        f3->TrackBar6->setValue(0);
        // One call covers both changes, as the timer was only marked as running by them. The
        // handler has to stop it, or the rebuild would repeat every 500 ms.
        f3->Timer1Timer();
        QVERIFY(!f3->Timer1->Enabled());
        const ColorCell& green = app->study.Grid().Cells[CellIndex(0xFF00FF00u, 50)];
        const LightMaterial& m = app->Form4->Scene.MaterialAt(green.Material);
        // Grey level 50 is 0x32 in each channel, and level 0 gives black. Alpha stays at 0xFF in
        // both.
        QCOMPARE(m.Diffuse, 0xFF323232u);
        QCOMPARE(m.Specular, 0xFF000000u);
        f3->show();
        QVERIFY(QTest::qWaitForWindowExposed(f3));
        QTest::mouseRelease(f3->TrackBar6->slider(), Qt::LeftButton);  // a click schedules one too
        QVERIFY(f3->Timer1->Enabled());
    }

    void timeOutSetsTheSlideShowInterval() {
        // The seconds are cut to a whole number before they become milliseconds: 7.9 gives 7000,
        // and 0.9 gives 0.
        f3->TrackBar7->setValue(7.9);
        QCOMPARE(app->Form1->Timer2->Interval(), 7000);
        f3->TrackBar7->setValue(0.9);
        QCOMPARE(app->Form1->Timer2->Interval(), 0);
        f3->TrackBar7->setValue(100);  // clamped
        QCOMPARE(f3->TrackBar7->Value(), 10.0);
        QCOMPARE(app->Form1->Timer2->Interval(), 10000);
    }

    void everyControlAtItsExtremes() {
        // The first round runs without a photo and the second with one, because Load comes at the
        // end of the round.
        for (int round = 0; round < 2; ++round) {
            for (TrackBar* bar : {f3->TrackBar1, f3->TrackBar2, f3->TrackBar3, f3->TrackBar4, f3->TrackBar5,
                                  f3->TrackBar6, f3->TrackBar7}) {
                // Far outside any range: the track bar has to clamp to its own limits, not refuse
                // the value or pass it on.
                bar->setValue(-1e9);
                QCOMPARE(bar->Value(), bar->Min());
                bar->setValue(1e9);
                QCOMPARE(bar->Value(), bar->Max());
            }
            // Button6 closes the window, so it comes last.
            for (QPushButton* b : {f3->Button2, f3->Button3, f3->Button4, f3->Button1, f3->Button5, f3->Button6})
                b->click();
            f3->Timer1Timer();  // a rebuild without a photo says "Oops!" and goes on
            app->Form4->Timer1Timer();
            Load();
        }
        // 20 is TrackBar4's maximum. The absolute value is taken because the speed is negative
        // while the view darkens.
        QVERIFY(qAbs(app->State.DayNightSpeed) <= 20);
        for (TrackBar* bar : {f3->TrackBar1, f3->TrackBar4, f3->TrackBar7})
            QVERIFY(bar->Value() >= bar->Min() && bar->Value() <= bar->Max());
        QVERIFY(dialogs->errors.isEmpty());
    }

    // Every track bar's tip names it and its value, and follows the value.
    void trackBarsNameThemselvesAndTheirValues() {
        TForm4* f4 = app->Form4;
        const struct {
            TrackBar* bar;
            const char* tip;
        } bars[] = {{f4->TrackBar1, "Horizontal shift: 0"}, {f4->TrackBar2, "Vertical shift: 0"},
                    {f4->TrackBar3, "Grid resolution: 50"}, {f4->TrackBar4, "Distance: 400"},
                    {f4->TrackBar5, "Shape scale: 50"},     {f3->TrackBar1, "Rotation speed about X: 50"},
                    {f3->TrackBar4, "Day-night speed: 3"},   {f3->TrackBar5, "Diffuse grey level: 20"},
                    {f3->TrackBar7, "Slide show timeout: 5 s"}};
        for (const auto& b : bars) {
            QCOMPARE(b.bar->toolTip(), QString::fromUtf8(b.tip));
            // The inner slider is what lies under the pointer, so it needs the same text as the
            // track bar around it.
            QCOMPARE(b.bar->slider()->toolTip(), QString::fromUtf8(b.tip));
        }
        f4->TrackBar4->setValue(120.7);
        // The tip shows the distance, not the track bar's own value: 400 + 120.7 = 520.7, rounded
        // to 521. At 0 it reads 400, as in the table above.
        QCOMPARE(f4->TrackBar4->toolTip(), QStringLiteral("Distance: 521"));
        f3->TrackBar7->slider()->setValue(f3->TrackBar7->slider()->maximum() * 79 / 100);  // as a drag moves it
        // 79 hundredths of the way is about 7.9, but the tip says 7: the timeout is cut to whole
        // seconds, as the interval is, where the distance is rounded.
        QCOMPARE(f3->TrackBar7->toolTip(), QStringLiteral("Slide show timeout: 7 s"));
    }

    void aboutBoxShowsTheProgramAndItsAddress() {
        QCOMPARE(f5->windowTitle(), QStringLiteral("About program"));
        QCOMPARE(f5->Label3->text(), QStringLiteral("Kelvaro"));
        QCOMPARE(f5->Label4->text(), QStringLiteral("Version 1.0"));
        QVERIFY(f5->Label1->text().contains(QStringLiteral("Copyright")));
        // The label shows one text and a click opens another: the address as people read it here,
        // the full https link below.
        QCOMPARE(f5->Label2->text(), QStringLiteral(KELVARO_WEB_ADDRESS));
        QVERIFY(QStringLiteral(KELVARO_WEB_LINK).startsWith(QStringLiteral("https://")));
        // The client area under the window's own caption.
        QCOMPARE(f5->ImageControl1->parentWidget()->size(), QSize(324, 268));
        // The form draws its own caption, so its height is the client area's 268 plus that of the
        // strip.
        QCOMPARE(f5->size(), QSize(324, 268 + f5->findChild<TitleStrip*>()->height()));
        QCOMPARE(f5->Timer1->Interval(), 300);
        QVERIFY(f5->Timer1->Enabled());
        // First, middle and last of the nine pictures. They share one place, so the right one
        // appears by showing it and hiding the others.
        for (QLabel* picture : {f5->ImageControl1, f5->ImageControl5, f5->ImageControl9}) {
            QVERIFY(!picture->pixmap().isNull());
            QCOMPARE(picture->pixmap().size(), QSize(100, 100));
            QCOMPARE(picture->geometry(), QRect(24, 40, 100, 100));
        }
        f5->show();
        QVERIFY(QTest::qWaitForWindowExposed(f5));
        SaveScreenshot(f5, "about");
        QTest::mouseClick(f5->Label2, Qt::LeftButton);
        QCOMPARE(dialogs->opened, QStringList{QStringLiteral(KELVARO_WEB_LINK)});
        f5->Button1->click();
        QVERIFY(!f5->isVisible());
    }

    void aboutPictureFollowsThePointer() {
        QPoint pointer;
        // Replaces the source of the pointer's position. The lambda holds the variable by
        // reference, so assigning to it moves the pointer for the next tick, and the real mouse
        // has no influence.
        f5->PointerPosition = [&] { return pointer; };
        f5->show();  // shown or hidden, the choice is the same; showing places the window
        const int left = f5->x() + 24, top = f5->y() + 40;
        struct Case {
            QPoint at;
            int picture;
        };
        // The nine pictures stand for a 3 x 3 grid around the picture's square, numbered row by
        // row with 5 in the middle. The left and top edges belong to the square and the far ones
        // don't: x = left gives 5, x = left + 100 gives 6, y = top + 100 gives 8. Far outside, the
        // nearest corner counts, 1 or 9.
        const Case cases[] = {{{left + 50, top + 50}, 5}, {{left, top + 50}, 5},   {{left + 100, top + 50}, 6},
                              {{left - 1, top - 1}, 1},   {{left + 50, top + 100}, 8}, {{-9999, -9999}, 1},
                              {{9999, 9999}, 9}};
        QLabel* pictures[] = {f5->ImageControl1, f5->ImageControl2, f5->ImageControl3, f5->ImageControl4,
                              f5->ImageControl5, f5->ImageControl6, f5->ImageControl7, f5->ImageControl8,
                              f5->ImageControl9};
        for (const Case& c : cases) {
            pointer = c.at;
            f5->Timer1Timer();
            // Checks all nine each time, so exactly one is showing. isVisibleTo looks at the
            // picture's own state relative to the form and works even while the form is hidden.
            for (int i = 0; i < 9; ++i)
                QVERIFY2(pictures[i]->isVisibleTo(f5) == (i + 1 == c.picture),
                         qPrintable(QStringLiteral("picture %1 at %2,%3").arg(i + 1).arg(c.at.x()).arg(c.at.y())));
        }
    }

    // Form3 and Form5 have no title-bar buttons under any window manager:
    // they ask for a border alone and draw their own caption, by which they
    // move. Under a real window manager (openbox, which keeps minimise and
    // close whatever the hints' functions say) the frame it draws has no
    // title bar, so no buttons, and it allows no maximising; Ctrl+P brings
    // back a minimised Parameters window.
    void toolWindowsHaveNoTitleBarButtons() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window manager's hints are X11's");
        Load();
        // Bits of the Motif hints, an array whose first entry says which of the next two count.
        // Functions and Decorations are flags for that entry, Move belongs to the functions and
        // Border to the decorations; two of them share the value 2 but are used in different
        // fields.
        constexpr std::uint32_t Functions = 1, Decorations = 2, Move = 4, Border = 2;
        for (QWidget* window : {static_cast<QWidget*>(f3), static_cast<QWidget*>(f5)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const auto hints = MotifHintsOf(window);
            // Both flags must be set, or the window manager would ignore the matching field and
            // use its defaults. Further flags are allowed, hence the mask.
            QCOMPARE(hints[0] & (Functions | Decorations), Functions | Decorations);
            QCOMPARE(hints[1], Move);  // not close, resize, minimise or maximise
            QCOMPARE(hints[2], Border);  // no title bar of the window manager's, so none of its buttons
            // The caption is the window's own, across its top.
            auto* strip = window->findChild<TitleStrip*>();
            QVERIFY(strip && strip->isVisible());
            QCOMPARE(strip->geometry(), QRect(0, 0, window->width(), strip->sizeHint().height()));
            window->hide();
        }
        QCOMPARE(f3->height() - f3->findChild<TitleStrip*>()->height(), 509);  // the described client area below it

        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        // A screen has room for one window manager. The property is set while one is running, so
        // the rest is skipped rather than clash with it.
        if (openbox.isEmpty() || !X11Property(nullptr, "_NET_SUPPORTING_WM_CHECK").empty())
            QSKIP("no window manager of our own to ask");
        QProcess manager;
        manager.start(openbox, {QStringLiteral("--sm-disable")});
        QVERIFY(manager.waitForStarted());
        // A started process isn't a working manager yet; it sets this property once it is in
        // charge. Windows shown earlier could miss its frame.
        QTRY_VERIFY_WITH_TIMEOUT(!X11Property(nullptr, "_NET_SUPPORTING_WM_CHECK").empty(), 20000);
        const std::uint32_t maximise = X11Atom("_NET_WM_ACTION_MAXIMIZE_HORZ");
        for (QWidget* window : {static_cast<QWidget*>(f3), static_cast<QWidget*>(f5)}) {
            window->show();
            // The manager writes its properties some time after a window is shown, so they are
            // polled before they are read.
            QTRY_VERIFY_WITH_TIMEOUT(X11Property(window, "_NET_FRAME_EXTENTS").size() == 4, 20000);
            QTRY_VERIFY(!X11Property(window, "_NET_WM_ALLOWED_ACTIONS").empty());
            const std::vector<std::uint32_t> frame = X11Property(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
            QCOMPARE(frame[2], frame[0]);  // the top is a border like the sides: no title bar
            const std::vector<std::uint32_t> actions = X11Property(window, "_NET_WM_ALLOWED_ACTIONS");
            QVERIFY(std::find(actions.begin(), actions.end(), maximise) == actions.end());
            const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
            if (!folder.isEmpty()) {
                // Gives the manager time to draw its frame. The picture is taken from the screen,
                // with a margin of 20 pixels, since a widget's own grab() would not contain the
                // frame.
                QTest::qWait(300);
                const QRect around = window->frameGeometry().adjusted(-20, -20, 20, 20);
                window->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                    .save(folder + "/frame-" + window->objectName() + ".png");
            }
        }
        f3->showMinimized();
        // Minimising and restoring go through the manager and finish later, so both are waited
        // for.
        QTRY_VERIFY(f3->isMinimized());
        app->Form1->MenuItem40->trigger();  // Ctrl+P
        QTRY_VERIFY(!f3->isMinimized() && f3->isVisible());
        f3->hide();
        f5->hide();
        // The manager has to be gone before the next test shows its windows, or they would be
        // framed as well.
        manager.terminate();
        QVERIFY(manager.waitForFinished(20000));
    }

    // What reaches the window manager: each window's icon is ours, pixel for pixel.
    void everyWindowHasTheIcon() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the icons are read as X11 holds them");
        // The Parameters window doesn't stay open without a photo, and every form has to be shown
        // below.
        Load();
        const QImage ours = QImage(QStringLiteral(":/icons/kelvaro.png")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!ours.isNull());
        for (QWidget* w : {static_cast<QWidget*>(app->Form1), static_cast<QWidget*>(f3),
                           static_cast<QWidget*>(app->Form4), static_cast<QWidget*>(f5),
                           static_cast<QWidget*>(app->Form6)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            const std::vector<std::uint32_t> icon = X11Property(w, "_NET_WM_ICON");  // width, height, ARGB pixels
            // The length is tested before the pixels are read: two entries for the size, then
            // width x height pixels. The product is formed as std::size_t so that it can't
            // overflow 32 bits. Further icons may follow; the first is the one compared.
            QVERIFY2(icon.size() >= 2 && icon.size() >= 2 + std::size_t(icon[0]) * icon[1], qPrintable(w->objectName()));
            // Our picture is brought to the size that was sent, with smooth scaling, before the
            // two are compared.
            const QImage shown = ours.scaled(int(icon[0]), int(icon[1]), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Within the rounding of a trip through premultiplied alpha.
            int worst = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    // Pixels run row by row after the two size entries: in an icon 16 wide, pixel
                    // (3, 1) is entry 2 + 16 + 3 = 21.
                    const QRgb a = icon[2 + std::size_t(y) * icon[0] + x], b = shown.pixel(x, y);
                    // Where both are fully transparent the colour can't be seen, and it may differ
                    // without meaning anything.
                    if (qAlpha(a) == 0 && qAlpha(b) == 0)
                        continue;
                    // Differences are weighed by opacity, as premultiplying loses more colour the
                    // more transparent a pixel is. A channel off by 10 at alpha 51 counts as 10 x
                    // 51 / 255 = 2 and still passes; at full opacity it counts as 10 and fails.
                    for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)})
                        worst = std::max(worst, std::abs(d) * std::max(qAlpha(a), 1) / 255);
                }
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: %2 x %3, off by %4").arg(w->objectName()).arg(icon[0]).arg(icon[1]).arg(worst)));
        }
    }
};

QTEST_MAIN(ParametersAboutTest)
#include "ParametersAboutTest.moc"
