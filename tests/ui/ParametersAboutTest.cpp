#include <memory>

#include <QScreen>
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
#include "platform/Timer.h"
#include "platform/TitleBar.h"

using namespace testsupport;

class ParametersAboutTest : public ProgramTest {
    Q_OBJECT

    TForm3* f3 = nullptr;
    TForm5* f5 = nullptr;

    void Load() {
        const QString path = dir->filePath("photo.png");
        QVERIFY(SavePng(Filled(4, 4, 0xFF00FF00u), path));
        dialogs->nextOpen = path;
        app->Form1->MenuItem2->trigger();
        QVERIFY(app->State.SceneReady);
    }

    QList<double> Values() const {
        return {f3->TrackBar1->Value(), f3->TrackBar2->Value(), f3->TrackBar3->Value(), f3->TrackBar4->Value(),
                f3->TrackBar5->Value(), f3->TrackBar6->Value(), f3->TrackBar7->Value()};
    }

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
        QVERIFY(!f3->Timer1->Enabled());
        QCOMPARE(f3->Timer1->Interval(), 500);
        QCOMPARE(f3->GroupBox5->title(), QStringLiteral("Diffuse color"));
        QCOMPARE(f3->Button5->text(), QStringLiteral("Run"));
    }

    void parametersCloseThemselvesBeforeAPhoto() {
        app->Form1->MenuItem40->trigger();
        QVERIFY(!f3->isVisible());  // not even for a moment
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
        f3->Button3->click();
        QCOMPARE(Values(), (QList<double>{-70, 20, 45, 3, 20, 20, 5}));
        QVERIFY(app->State.AnimationPaused);  // a preset does not un-pause
        f3->Button4->click();
        QCOMPARE(Values().mid(0, 3), (QList<double>{0, -100, 80}));
        f3->Button2->click();
        QCOMPARE(Values().mid(0, 3), (QList<double>{50, 0, 2}));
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
        app->State.DayNightSpeed = -1;
        f3->TrackBar4->setValue(7.8);
        QCOMPARE(app->State.DayNightSpeed, 7);
        app->State.DayNightSpeed = -7;  // darkening
        Load();
        f3->show();
        QVERIFY(QTest::qWaitForWindowExposed(f3));
        const double before = f3->TrackBar4->Value();
        f3->TrackBar4->slider()->setValue(f3->TrackBar4->slider()->value());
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
        f3->Timer1Timer();
        QVERIFY(!f3->Timer1->Enabled());
        const ColorCell& green = app->State.Grid.Cells[CellIndex(0xFF00FF00u, 50)];
        const LightMaterial& m = app->Form4->Scene.MaterialAt(green.Material);
        QCOMPARE(m.Diffuse, 0xFF323232u);
        QCOMPARE(m.Specular, 0xFF000000u);
        f3->show();
        QVERIFY(QTest::qWaitForWindowExposed(f3));
        QTest::mouseRelease(f3->TrackBar6->slider(), Qt::LeftButton);  // a click schedules one too
        QVERIFY(f3->Timer1->Enabled());
    }

    void timeOutSetsTheSlideShowInterval() {
        f3->TrackBar7->setValue(7.9);
        QCOMPARE(app->Form1->Timer2->Interval(), 7000);
        f3->TrackBar7->setValue(0.9);
        QCOMPARE(app->Form1->Timer2->Interval(), 0);
        f3->TrackBar7->setValue(100);  // clamped
        QCOMPARE(f3->TrackBar7->Value(), 10.0);
        QCOMPARE(app->Form1->Timer2->Interval(), 10000);
    }

    void everyControlAtItsExtremes() {
        for (int round = 0; round < 2; ++round) {
            for (TrackBar* bar : {f3->TrackBar1, f3->TrackBar2, f3->TrackBar3, f3->TrackBar4, f3->TrackBar5,
                                  f3->TrackBar6, f3->TrackBar7}) {
                bar->setValue(-1e9);
                QCOMPARE(bar->Value(), bar->Min());
                bar->setValue(1e9);
                QCOMPARE(bar->Value(), bar->Max());
            }
            for (QPushButton* b : {f3->Button2, f3->Button3, f3->Button4, f3->Button1, f3->Button5, f3->Button6})
                b->click();
            f3->Timer1Timer();  // a rebuild without a photo says "Oops!" and goes on
            app->Form4->Timer1Timer();
            Load();
        }
        QVERIFY(qAbs(app->State.DayNightSpeed) <= 20);
        for (TrackBar* bar : {f3->TrackBar1, f3->TrackBar4, f3->TrackBar7})
            QVERIFY(bar->Value() >= bar->Min() && bar->Value() <= bar->Max());
        QVERIFY(dialogs->errors.isEmpty());
    }

    void aboutBoxShowsTheProgramAndItsAddress() {
        QCOMPARE(f5->windowTitle(), QStringLiteral("About program"));
        QCOMPARE(f5->Label3->text(), QStringLiteral("Kelvaro"));
        QCOMPARE(f5->Label4->text(), QStringLiteral("Version 1.0"));
        QVERIFY(f5->Label1->text().contains(QStringLiteral("Copyright")));
        QCOMPARE(f5->Label2->text(), QStringLiteral(KELVARO_WEB_ADDRESS));
        QVERIFY(QStringLiteral(KELVARO_WEB_LINK).startsWith(QStringLiteral("https://")));
        QCOMPARE(f5->size(), QSize(324, 268));
        QCOMPARE(f5->Timer1->Interval(), 300);
        QVERIFY(f5->Timer1->Enabled());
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
        f5->PointerPosition = [&] { return pointer; };
        f5->show();  // shown or hidden, the choice is the same; showing places the window
        const int left = f5->x() + 24, top = f5->y() + 40;
        struct Case {
            QPoint at;
            int picture;
        };
        const Case cases[] = {{{left + 50, top + 50}, 5}, {{left, top + 50}, 5},   {{left + 100, top + 50}, 6},
                              {{left - 1, top - 1}, 1},   {{left + 50, top + 100}, 8}, {{-9999, -9999}, 1},
                              {{9999, 9999}, 9}};
        QLabel* pictures[] = {f5->ImageControl1, f5->ImageControl2, f5->ImageControl3, f5->ImageControl4,
                              f5->ImageControl5, f5->ImageControl6, f5->ImageControl7, f5->ImageControl8,
                              f5->ImageControl9};
        for (const Case& c : cases) {
            pointer = c.at;
            f5->Timer1Timer();
            for (int i = 0; i < 9; ++i)
                QVERIFY2(pictures[i]->isVisibleTo(f5) == (i + 1 == c.picture),
                         qPrintable(QStringLiteral("picture %1 at %2,%3").arg(i + 1).arg(c.at.x()).arg(c.at.y())));
        }
    }

    // Form3 and Form5 ask the window manager for a title bar without
    // buttons: the Motif hints allow moving alone, with no menu, minimise or
    // maximise decoration.
    void toolWindowsHaveNoTitleBarButtons() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window manager's hints are X11's");
        Load();
        for (QWidget* window : {static_cast<QWidget*>(f3), static_cast<QWidget*>(f5)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const auto hints = MotifHintsOf(window);
            constexpr std::uint32_t Functions = 1, Decorations = 2, Move = 4, Menu = 16, Minimise = 32, Maximise = 64;
            QCOMPARE(hints[0] & (Functions | Decorations), Functions | Decorations);
            QCOMPARE(hints[1], Move);  // not close, resize, minimise or maximise
            QCOMPARE(hints[2] & (Menu | Minimise | Maximise), 0u);
            // For a person to look at under a window manager: the frame as it draws it.
            const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
            if (!folder.isEmpty()) {
                QTest::qWait(qEnvironmentVariableIntValue("KELVARO_SCREENSHOT_WAIT") + 500);
                const QRect frame = window->frameGeometry().adjusted(-20, -60, 20, 20);
                window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .save(folder + "/frame-" + window->objectName() + ".png");
            }
            window->hide();
        }
    }

    void everyWindowHasTheIcon() {
        for (QWidget* w : {static_cast<QWidget*>(app->Form1), static_cast<QWidget*>(f3),
                           static_cast<QWidget*>(app->Form4), static_cast<QWidget*>(f5)})
            QVERIFY(w->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() && !w->windowIcon().isNull());
    }
};

QTEST_MAIN(ParametersAboutTest)
#include "ParametersAboutTest.moc"
