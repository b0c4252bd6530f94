/*
 * Drives the whole program through opening a photo and checks what reaches the screen and the
 * shared state. Each test starts a fresh program in its own folder, writes its photos there, and
 * answers the open dialog through Open. It then compares Form1's labels and picture, the study's
 * grid, Form4's visibility and the history list. Errors and messages are read back from a
 * recording dialogs object, so nothing waits for a user. Timer ticks and mouse moves are mostly
 * made by calling the handlers directly, which keeps the checks independent of real time and
 * pointer position.
 */
#include <cmath>
#include <memory>

#include <sys/stat.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>

#include "AppContext.h"
#include "ColorSwatch.h"
#include "JpegFiles.h"
#include "PhotoFiles.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "platform/Timer.h"
#include "platform/WorkNotice.h"

#include <QListWidget>

using namespace testsupport;

// The fixture supplies dir, dialogs, program and app. The pointers belong to the running program,
// so none may be kept from one test to the next.
class LoadingTest : public ProgramTest {
    Q_OBJECT


    QString Path(const QString& name) const { return dir->filePath(name); }

    // File > Open, answered with path, through the menu item's real connection.
    void Open(const QString& path) { program->Open(path); }

    QStringList History() const { return app->Form6->Entries(); }

    // For a person to look at: KELVARO_SCREENSHOTS=folder saves what the windows show.
    void SaveScreenshots(const QString& stem) {
        // With the variable unset or empty the helper returns at once, so ordinary runs neither
        // wait nor write pictures. The folder has to exist already: save does not create it, and
        // its result is ignored here.
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // The wait runs the event loop, which lets pending layout and drawing finish before the
        // windows are grabbed.
        QTest::qWait(300);
        app->Form1->grab().save(folder + "/" + stem + "-main.png");
        app->Form4->grab().save(folder + "/" + stem + "-3d.png");
    }

private slots:
    // Qt Test calls this before each test and before each data row, so a row never sees the photo,
    // history or errors of the row before it.
    void init() {
        StartProgram();
        app->Form1->show();
    }

    // Runs after a failed check too, because a failing QVERIFY or QCOMPARE only returns from the
    // test function.
    void cleanup() { StopProgram(); }

    void startsWithFiveWindowsAndBlankStatus() {
        TForm1* f1 = app->Form1;
        QCOMPARE(f1->windowTitle(), QStringLiteral("Kelvaro"));
        QCOMPARE(app->Form3->windowTitle(), QStringLiteral("Animation parameters"));
        QCOMPARE(app->Form4->windowTitle(), QStringLiteral("3D color distribution"));
        QCOMPARE(app->Form5->windowTitle(), QStringLiteral("About program"));
        QCOMPARE(app->Form6->windowTitle(), QStringLiteral("History"));
        for (QWidget* hidden : {static_cast<QWidget*>(app->Form3), static_cast<QWidget*>(app->Form4),
                                static_cast<QWidget*>(app->Form5), static_cast<QWidget*>(app->Form6)})
            QVERIFY(!hidden->isVisible());
        // An unused label holds one space and not an empty string, so a comparison with an empty
        // string would fail here.
        for (QLabel* label : {f1->Label1, f1->Label2, f1->Label3, f1->Label4})
            QCOMPARE(label->text(), QStringLiteral(" "));
        QCOMPARE(f1->Rectangle1->FillColor(), 0xFF000000u);

        const AppState& s = app->State;
        QCOMPARE(s.AppDir, dir->path());
        QVERIFY(s.ImageFit != nullptr);
        QCOMPARE(s.CurrentIndex, 0);
        // Before the first photo the grid is a placeholder: resolution 0, yet one cell with a
        // count of 0, so Cells[0] can already be read.
        const Study& study = app->study;
        QVERIFY(!study.SceneReady() && !s.SyncingTrackBars && !s.AnimationPaused);
        QCOMPARE(study.Settings().UseCubes, 0);
        QCOMPARE(study.BuiltCubes(), 0);
        QCOMPARE(s.DayNightSpeed, 1);
        QCOMPARE(study.Grid().Resolution, 0);
        QCOMPARE(study.Grid().CellCount, 1);
        QCOMPARE(study.Grid().Cells[0].Count, 0);

        QVERIFY(f1->Timer1->Enabled());
        QCOMPARE(f1->Timer1->Interval(), 1000);
        QVERIFY(!f1->Timer2->Enabled());
        // Calling the handler directly stands for one tick, without waiting out the 1000 ms
        // interval.
        f1->Timer1Timer();  // no scene yet: Form4 stays hidden
        QVERIFY(!app->Form4->isVisible());
    }

    void openShowsThePhotoItsPlaceAndItsGrid() {
        // These neighbours fix the expected place: with a, b, c and d in the folder, c.png is file
        // 3 from 4.
        for (const char* name : {"a.png", "b.png", "d.png"})
            QVERIFY(SavePng(Filled(2, 2, 0xFF000000u), Path(name)));
        const QString photo = Path("c.png");
        QImage gradient(400, 300, QImage::Format_ARGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                gradient.setPixel(x, y, 0xFFFFFFFFu);
        // Only rows 100 to 199 are coloured; the other 200 of 300 rows stay white. Blue equals y
        // here and so never passes 199, which keeps every band pixel out of the cell that holds
        // white.
        for (int y = 100; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                gradient.setPixel(x, y, qRgb(255 * x / 399, 255 - 255 * x / 399, y));
        QVERIFY(SavePng(gradient, photo));

        Open(photo);
        QVERIFY2(dialogs->errors.isEmpty(), qPrintable(dialogs->errors.join('\n')));
        TForm1* f1 = app->Form1;
        QCOMPARE(f1->windowTitle(), QStringLiteral("Kelvaro - ") + photo);
        QCOMPARE(f1->Label1->text(), QStringLiteral("Image resolution: 400x300"));
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 3 from 4"));
        QCOMPARE(f1->Label3->text(), QStringLiteral(" "));  // the readout waits for the mouse
        QCOMPARE(f1->ImageViewer1->Bitmap().size(), QSize(400, 300));
        QVERIFY(app->study.SceneReady());
        QVERIFY(app->Form4->isVisible());
        QCOMPARE(app->study.Grid().Resolution, 50);
        // 50 steps for each of three channels give 50 * 50 * 50 = 125000 cells, and white, with
        // all channels at their top, lands in the last one, 124999. Counts are shares of 10000:
        // 80000 white pixels of 120000 give 6666.67, cut to 6666.
        QCOMPARE(app->study.Grid().CellCount, 125000);
        QCOMPARE(app->study.Grid().Cells[124999].Count, 6666);  // two thirds white
        QCOMPARE(History(), QStringList{photo});
        QVERIFY(dialogs->messages.isEmpty());

        SaveScreenshots(QStringLiteral("loaded"));

        // Once a scene exists, a closed Form4 comes back with the next tick.
        app->Form4->hide();
        f1->Timer1Timer();
        QVERIFY(app->Form4->isVisible());
    }

    // Qt reads "[*]" in a caption as its modified-document mark.
    void theCaptionShowsThePathExactly() {
        // The path holds the mark doubled, single and unfinished, since Qt treats a doubled mark
        // as an escape for a literal one and a single mark as a placeholder.
        QVERIFY(QDir().mkpath(Path("x[*][*]y")));
        const QString photo = Path("x[*][*]y/a[*]b [*.png");
        QVERIFY(SavePng(Filled(2, 2, 0xFF000000u), photo));
        Open(photo);
        QVERIFY(app->study.SceneReady());
        QVERIFY(QTest::qWaitForWindowExposed(app->Form1));
        // The native window's title is compared, because QWidget::windowTitle returns the text as
        // it was set, before Qt has processed the marks.
        QCOMPARE(app->Form1->windowHandle()->title(), QStringLiteral("Kelvaro - ") + photo);
    }

    // An empty path is the dialog's answer for Cancel. The count of calls proves that the dialog
    // was really asked, so the unchanged state is not just a menu item that did nothing.
    void cancellingTheDialogChangesNothing() {
        Open(QString());
        QCOMPARE(dialogs->openCalls, 1);
        QCOMPARE(app->Form1->windowTitle(), QStringLiteral("Kelvaro"));
        QVERIFY(History().isEmpty());
        QVERIFY(!app->study.SceneReady());
        QVERIFY(dialogs->errors.isEmpty());
    }

    void aPhotoOutsideTheListedKindsCountsAsFileZeroOfZero() {
        const QString tiff = Path("scan.tif");
        QVERIFY(Filled(3, 3, 0xFF00FF00u).save(tiff, "tiff"));
        Open(tiff);
        QVERIFY2(dialogs->errors.isEmpty(), qPrintable(dialogs->errors.join('\n')));
        QCOMPARE(app->Form1->Label2->text(), QStringLiteral("File 0 from 0"));
    }

    void aFailedLoadKeepsThePreviousPhotoAndScene_data() {
        // Two values of bytes are instructions, not contents: "-" creates no file, and "<fifo>"
        // creates a named pipe. Anything else, an empty array included, is written to the file as
        // it stands.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = photofiles::Encode(photofiles::Noise(64, 64), "jpg", 90);
        const QByteArray png = photofiles::Encode(photofiles::Noise(64, 64), "png");
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray();
        QTest::newRow("text") << "notes.jpg" << QByteArray("shopping list: milk, eggs\n");
        QTest::newRow("truncated jpeg") << "cut.jpg" << jpeg.left(jpeg.size() / 2);
        QTest::newRow("broken crc") << "crc.png" << photofiles::WithBrokenIdatCrc(png);
        // The header claims 60000 x 60000, which is 3.6 billion pixels, so the load has to fail
        // without such a picture being built.
        QTest::newRow("absurd header") << "huge.png" << photofiles::HugePngHeader(60000, 60000);
        QTest::newRow("missing") << "gone.jpg" << QByteArray("-");
        // Refused at once: a pipe would freeze the window in open(), a device never end.
        QTest::newRow("named pipe") << "pipe.jpg" << QByteArray("<fifo>");
        // A name that starts with a slash is used as it is instead of being placed in the test
        // folder.
        QTest::newRow("device") << "/dev/zero" << QByteArray("-");
    }

    void aFailedLoadKeepsThePreviousPhotoAndScene() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString good = Path("good.png");
        // 19 of the 20 pixels are red and the last one, at 4,3, is blue. That gives red a share of
        // 19 / 20 * 10000 = 9500 and leaves one pixel whose colour the readout can be told apart
        // by.
        QImage redAndBlue = Filled(5, 4, 0xFFFF0000u);
        redAndBlue.setPixel(4, 3, 0xFF0000FFu);
        QVERIFY(SavePng(redAndBlue, good));
        Open(good);
        QVERIFY(app->study.SceneReady());
        TForm1* f1 = app->Form1;
        const QRect fitted = f1->ImageViewer1->FittedRect();
        // Turns a photo pixel into viewer coordinates. The added half aims at the middle of the
        // enlarged pixel, so rounding at its edge cannot select a neighbour.
        auto pointAt = [&](int px, int py) {
            f1->ImageViewer1MouseMove(fitted.x() + (px + 0.5) * fitted.width() / 5,
                                      fitted.y() + (py + 0.5) * fitted.height() / 4);
        };
        pointAt(0, 0);
        const QString caption = f1->windowTitle();
        const QString label1 = f1->Label1->text();
        const QString label2 = f1->Label2->text();

        const QString bad = name.startsWith('/') ? name : Path(name);
        if (bytes == "<fifo>")
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        else if (bytes != "-")
            QVERIFY(WriteFile(bad, bytes));
        Open(bad);

        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors[0].contains(bad), qPrintable(dialogs->errors[0]));
        // After a failed load the scene no longer counts as ready, although the grid still holds
        // the earlier photo's counts, as the cell check below shows. Code that needs the grid to
        // match a successful load has to ask SceneReady.
        QVERIFY(!app->study.SceneReady());
        QCOMPARE(f1->windowTitle(), caption);
        QCOMPARE(f1->Label1->text(), label1);
        QCOMPARE(f1->Label2->text(), label2);
        QCOMPARE(f1->ImageViewer1->Bitmap().size(), QSize(5, 4));
        QCOMPARE(f1->ImageViewer1->Bitmap().pixel(0, 0), 0xFFFF0000u);
        QCOMPARE(app->study.Grid().Cells[CellIndex(0xFFFF0000u, 50)].Count, 9500);
        // The photo still shown is read where the pointer is, and copied from there.
        pointAt(4, 3);
        QCOMPARE(f1->Label3->text(), QStringLiteral("Cursor: 4,3"));
        f1->CopyColourItem->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#0000FF"));
        // It was chosen, so it is in the history even though it failed.
        QCOMPARE(History(), (QStringList{good, bad}));
        // A null override cursor means that no busy cursor was left behind on the failure path.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // A failure must not be final: opening the good photo again makes the scene ready.
        Open(good);
        QVERIFY(app->study.SceneReady());
    }

    // A photo with a colour profile other than sRGB is drawn converted into
    // sRGB; the readout names the file's own values; the status names the
    // profile; the shapes outside RGB take the colours as drawn.
    void aPhotoWithAProfileIsShownInSrgb() {
        TForm1* f1 = app->Form1;
        QFile icc(QStringLiteral(KELVARO_TEST_DATA "/formats/display-p3.icc"));
        QVERIFY(icc.open(QIODevice::ReadOnly));
        QImage orange(40, 30, QImage::Format_ARGB32);
        orange.fill(0xFFC08040u);
        const QString p3 = Path("p3.jpg");
        QVERIFY(photofiles::Write(p3, jpegfiles::Encode(orange, {jpegfiles::Colours::Rgb, 1, 1, false, 0, 100, icc.readAll()})));
        // Chosen before the photo is opened, so the shapes counted further down are built in a
        // space outside RGB.
        f1->SpaceLabItem->trigger();
        Open(p3);
        QVERIFY(app->study.SceneReady());
        QCOMPARE(f1->ProfileLabel->text(), QStringLiteral("Colours: Display P3"));
        // Bitmap gives the file's own values and Shown the converted ones. The fill 0xC08040 is
        // 192, 128, 64; the same numbers in the wider Display P3 need a stronger orange in sRGB,
        // about 203, 124, 47. The tolerances allow for JPEG loss and rounding.
        const QRgb file = f1->ImageViewer1->Bitmap().pixel(20, 15), shown = f1->ImageViewer1->Shown().pixel(20, 15);
        QVERIFY2(std::abs(qRed(file) - 192) <= 1 && std::abs(qBlue(file) - 64) <= 1, qPrintable(QString::number(file, 16)));
        QVERIFY2(std::abs(qRed(shown) - 203) <= 2 && std::abs(qGreen(shown) - 124) <= 2 && std::abs(qBlue(shown) - 47) <= 2,
                 qPrintable(QString::number(shown, 16)));
        // What the screen shows is the converted colour.
        QTest::qWait(50);
        const QRect fitted = f1->ImageViewer1->FittedRect();
        const QImage screen = f1->ImageViewer1->grab().toImage();
        // Setting the alpha bits on both sides limits the comparison to the colour.
        QCOMPARE(screen.pixel(fitted.center()) | 0xFF000000u, shown | 0xFF000000u);
        f1->ImageViewer1MouseMove(fitted.center().x(), fitted.center().y());
        QVERIFY(f1->Label4->text().startsWith(QStringLiteral("#%1").arg(file & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper()));
        // The swatch beside the photo shows the colour drawn, and holds the file's.
        QCOMPARE(f1->Rectangle1->FillColor(), file);
        QCOMPARE(f1->Rectangle1->PaintedColor(), shown);
        QCOMPARE(f1->Rectangle1->grab().toImage().pixel(f1->Rectangle1->rect().center()) | 0xFF000000u, shown | 0xFF000000u);
        // The counter proves that the callback ran. Without it, a scene with no shapes would pass
        // unnoticed; a photo of one colour must give exactly one.
        int shapes = 0;
        app->Form4->Scene.ForEachShape([&](const Shape&, const LightMaterial& m) {
            ++shapes;
            QCOMPARE(m.Ambient | 0xFF000000u, shown | 0xFF000000u);
        });
        QCOMPARE(shapes, 1);
        SaveScreenshots(QStringLiteral("p3"));
        const QString plain = Path("plain.png");
        QVERIFY(SavePng(orange, plain));
        Open(plain);
        QCOMPARE(f1->ProfileLabel->text(), QStringLiteral("Colours: no profile: sRGB assumed"));
        // Equal data pointers, not just equal pixels, show that a photo without a profile is drawn
        // from the same buffer, with no converted copy made.
        QCOMPARE(f1->ImageViewer1->Shown().constBits(), f1->ImageViewer1->Bitmap().constBits());
    }

    // Work that keeps the windows waiting says what it does over the status
    // bars (at once here; half a second into it in use), and goes after.
    void longWorkTellsWhatItDoes() {
        // The delay is static and outlives this test's program, so it is set back to 500 ms below
        // for the tests that follow.
        WorkNotice::SetDelay(std::chrono::milliseconds(0));
        const QString photo = Path("noise.png");
        QVERIFY(SavePng(photofiles::Noise(300, 200), photo));
        Open(photo);
        // A lookup of every colour not made before in this run: in parts.
        app->Form4->TrackBar3->setValue(43);
        app->Form4->Timer2->SetEnabled(false);
        app->Form1->SpaceLabItem->trigger();
        // LastShown still gives the text after the notice has gone, so it can be checked once the
        // work is done. The percentage in the pattern shows that the work reported its progress.
        QVERIFY2(WorkNotice::LastShown().contains(QRegularExpression(QStringLiteral("^Counting the colours\u2026 \\d+%$"))),
                 qPrintable(WorkNotice::LastShown()));
        WorkNotice::SetDelay(std::chrono::milliseconds(500));
        // Nothing of it stays over the status bars.
        QVERIFY(app->Form1->StatusBar1->findChildren<QLabel*>(QStringLiteral("WorkNotice")).isEmpty());
        QVERIFY(app->Form4->StatusBar1->findChildren<QLabel*>(QStringLiteral("WorkNotice")).isEmpty());
    }

    // Even without a photo the rebuild replaces the one-cell placeholder with a full grid of
    // resolution 50. The loop checks that every cell in it is zero, with nothing left
    // uninitialised.
    void aRebuildWithoutAPhotoSaysOops() {
        app->Form4->Action1Execute();
        QCOMPARE(dialogs->messages, QStringList{QStringLiteral("Oops!")});
        QCOMPARE(app->study.Grid().Resolution, 50);
        for (int i = 0; i < app->study.Grid().CellCount; ++i)
            QCOMPARE(app->study.Grid().Cells[i].Count, 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the class definition it refers to.
QTEST_MAIN(LoadingTest)
#include "LoadingTest.moc"
