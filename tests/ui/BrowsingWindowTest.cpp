/*
 * Checks how the main window steps through the photos of a folder, runs its slide show and names
 * the pixel under the pointer. Each test gets a freshly started program and a new folder of four
 * photos, opens one, then works the window by menu items, buttons, keys, timer calls or mouse
 * moves. The results are read from the window's labels, its list of files and the errors gathered
 * by the test's dialogs.
 */
#include <memory>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "platform/Timer.h"

using namespace testsupport;

class BrowsingWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    // Set by init, inside the test's own directory; the space and the accented letter in its name
    // put such paths to the test everywhere.
    QString folder;

    QString Photo(const char* name) const { return folder + "/" + name; }
    QString Current() const { return f1->OpenDialog1.FileName; }

    // A mouse move over the viewer, delivered at once.
    void MoveOverViewer(QPoint at) {
        // The system's pointer stays where it is; only the viewer is told of a move. A test that
        // needs the real position has to set it through QCursor.
        QMouseEvent move(QEvent::MouseMove, at, f1->ImageViewer1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f1->ImageViewer1, &move);
    }

    void Open(const QString& path) { program->Open(path); }

    // The pixel of the photo that the viewer draws at a point, and what the
    // readout says of it.
    QPoint ViewPointOf(int px, int py) const {
        // Aims at the middle of the drawn pixel, to keep clear of rounding at its edges: column 2
        // of a photo 4 wide, drawn 400 wide from x = 0, gives 5 * 400 / 8 = 250, halfway between
        // 200 and 300. A photo must be loaded, or the division is by zero.
        const QRect r = f1->ImageViewer1->FittedRect();
        const QImage& b = f1->ImageViewer1->Bitmap();
        return QPoint(r.x() + (2 * px + 1) * r.width() / (2 * b.width()), r.y() + (2 * py + 1) * r.height() / (2 * b.height()));
    }

private slots:
    // Qt Test calls this before each test and cleanup after it, so no list, timer or setting is
    // carried over by the window.
    void init() {
        StartProgram();
        folder = dir->filePath("Pics é 1");
        QVERIFY(QDir().mkpath(folder));
        // One colour for each photo, so that a pixel tells which of them is loaded.
        const quint32 colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
        // Upper and lower case are mixed in names and endings: the list must ignore case both in
        // sorting and in picking out photos.
        const char* names[] = {"a.png", "B.png", "c.PNG", "d.png"};
        for (int i = 0; i < 4; ++i)
            QVERIFY(SavePng(Filled(8, 6, colours[i]), Photo(names[i])));
        // A folder named like a photo; were it listed, the counts would say 5, not 4.
        QVERIFY(QDir(folder).mkdir("x.jpg"));
        f1 = app->Form1;
        f1->show();
    }

    void cleanup() { StopProgram(); }

    void stepsThroughTheFolderWithoutWrapping() {
        Open(Photo("c.PNG"));
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 3 from 4"));
        QCOMPARE(f1->Memo1, (QStringList{Photo("a.png"), Photo("B.png"), Photo("c.PNG"), Photo("d.png")}));
        f1->MenuItem28->trigger();  // Next
        QCOMPARE(Current(), Photo("d.png"));
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 4 from 4"));
        QCOMPARE(f1->windowTitle(), QStringLiteral("Kelvaro - ") + Photo("d.png"));
        f1->Button4->click();  // Next on the last photo: nothing
        QCOMPARE(Current(), Photo("d.png"));
        f1->Button1->click();  // First
        QCOMPARE(Current(), Photo("a.png"));
        f1->Button3->click();  // Previous on the first photo: nothing
        QCOMPARE(Current(), Photo("a.png"));
        f1->Button2->click();  // Last
        QCOMPARE(Current(), Photo("d.png"));
        f1->MenuItem32->trigger();  // Previous
        QCOMPARE(Current(), Photo("c.PNG"));
        // Blue is the colour of c.PNG: the picture itself has changed, not only the name.
        QCOMPARE(f1->ImageViewer1->Bitmap().pixel(0, 0), 0xFF0000FFu);
        QVERIFY(dialogs->errors.isEmpty());
    }

    void shortcutKeysNavigate() {
        Open(Photo("B.png"));
        f1->activateWindow();
        // Shortcuts work only in the active window, so keys sent earlier would be lost.
        QVERIFY(QTest::qWaitForWindowActive(f1));
        QTest::keyClick(f1, Qt::Key_F6);
        QCOMPARE(Current(), Photo("c.PNG"));
        QTest::keyClick(f1, Qt::Key_F5);
        QCOMPARE(Current(), Photo("B.png"));
        QTest::keyClick(f1, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(Current(), Photo("d.png"));
        QTest::keyClick(f1, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(Current(), Photo("a.png"));
    }

    // The current name is no longer found in the list read anew, so the first of the remaining
    // three is loaded.
    void updateAfterTheCurrentPhotoIsDeletedLoadsTheFirst() {
        Open(Photo("c.PNG"));
        QVERIFY(QFile::remove(Photo("c.PNG")));
        f1->MenuItem54->trigger();  // Update
        QCOMPARE(Current(), Photo("a.png"));
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 1 from 3"));
    }

    void aPhotoNotInTheListCountsAsTheFirst() {
        // The .tif ending is not among those browsed at the start, so the photo opens but the list
        // keeps its four.
        const QString tiff = Photo("scan.tif");
        QVERIFY(Filled(2, 2, 0xFF808080u).save(tiff, "tiff"));
        Open(tiff);
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 1 from 4"));
        f1->MenuItem28->trigger();  // Next: the second photo of the list
        QCOMPARE(Current(), Photo("B.png"));
    }

    // Navigation > Browse every photo format, off at start: then the other
    // formats join the folder's list, to step through them too.
    void browsingEveryPhotoFormat() {
        // The names sort between the others: a, B, b2, c, c2, d. So c.PNG moves from third of 4 to
        // fourth of 6 once every format is browsed.
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_TEST_DATA "/formats/lossless.avif"), Photo("b2.avif")));
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_TEST_DATA "/formats/lossless.jxl"), Photo("c2.jxl")));
        QVERIFY(!f1->BrowseEveryItem->isChecked());
        Open(Photo("B.png"));
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 2 from 4"));
        f1->MenuItem28->trigger();  // Next
        QCOMPARE(Current(), Photo("c.PNG"));
        f1->BrowseEveryItem->trigger();
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 4 from 6"));  // at once
        f1->MenuItem32->trigger();  // Previous: the AVIF between them now
        QCOMPARE(Current(), Photo("b2.avif"));
        QVERIFY(app->study.SceneReady());
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 3 from 6"));
        f1->MenuItem28->trigger();
        f1->MenuItem28->trigger();
        QCOMPARE(Current(), Photo("c2.jxl"));
        QCOMPARE(f1->ImageViewer1->Bitmap().size(), QSize(64, 48));
        // The JPEG XL photo drops out of the list but stays open.
        f1->BrowseEveryItem->trigger();
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 1 from 4"));  // not among the four: counted as the first
        f1->MenuItem51->trigger();  // First
        QCOMPARE(f1->Label2->text(), QStringLiteral("File 1 from 4"));
    }

    void slideShowStartsOverAndStopsOnAFailure() {
        // The seconds are cut to a whole number before they become milliseconds: 7.9 gives 7000.
        app->Form3->TrackBar7->setValue(7.9);
        f1->MenuItem35->trigger();  // Start before any photo: the steps do nothing
        QCOMPARE(f1->Timer2->Interval(), 7000);
        QVERIFY(f1->Timer2->Enabled());
        // Calling the handler makes a step at once, without waiting out the interval.
        f1->Timer2Timer();
        QVERIFY(Current().isEmpty());
        QVERIFY(f1->Timer2->Enabled());

        Open(Photo("c.PNG"));
        f1->Timer2Timer();
        QCOMPARE(Current(), Photo("d.png"));
        f1->Timer2Timer();  // after the last comes the first
        QCOMPARE(Current(), Photo("a.png"));
        QVERIFY(f1->Timer2->Enabled());

        // The show stands at a.png, so the next step meets this file, which no longer holds a
        // picture.
        QVERIFY(WriteFile(Photo("B.png"), "broken"));
        emit f1->Timer2->Tick();  // as the timer does, through the guard
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY(dialogs->errors[0].contains(Photo("B.png")));
        QVERIFY(!f1->Timer2->Enabled());

        // Half a second is cut to 0, and a timer with that interval counts as enabled yet does not
        // tick.
        app->Form3->TrackBar7->setValue(0.5);
        f1->MenuItem35->trigger();
        QCOMPARE(f1->Timer2->Interval(), 0);
        QVERIFY(f1->Timer2->Enabled() && !f1->Timer2->IsTicking());
        f1->MenuItem56->trigger();  // Stop
        QVERIFY(!f1->Timer2->Enabled());
    }

    void aRemovedFolderStopsTheShowQuietly() {
        Open(Photo("a.png"));
        f1->MenuItem35->trigger();
        // The next step finds no files: the list empties and the index becomes -1, but the photo
        // shown keeps its name and no error is raised. Next on the empty list must be just as
        // quiet.
        QVERIFY(QDir(folder).removeRecursively());
        f1->Timer2Timer();
        QCOMPARE(Current(), Photo("a.png"));
        QVERIFY(f1->Memo1.isEmpty());
        QCOMPARE(app->State.CurrentIndex, -1);
        QVERIFY(dialogs->errors.isEmpty());
        f1->MenuItem28->trigger();
        QVERIFY(dialogs->errors.isEmpty());
    }

    void readoutNamesThePixelUnderThePointer() {
        QImage photo(4, 2, QImage::Format_ARGB32);
        // Gives each pixel its own colour, row by row. At i = 7 the product 0x1018200 runs into
        // the alpha byte, which is full already, so the pixel is 0xFF018200.
        for (int i = 0; i < 8; ++i)
            photo.setPixel(i % 4, i / 4, 0xFF000000u | quint32(0x203040 * (i + 1)));
        photo.setPixel(2, 1, 0x80FF8000u);  // half transparent orange
        const QString path = Photo("readout.png");
        QVERIFY(SavePng(photo, path));
        QVERIFY(QTest::qWaitForWindowExposed(f1));

        MoveOverViewer(QPoint(5, 5));  // no photo yet: nothing changes
        QCOMPARE(f1->Label3->text(), QStringLiteral(" "));
        QCOMPARE(f1->Rectangle1->FillColor(), 0xFF000000u);

        Open(path);
        QTest::qWait(50);
        const QPoint at = ViewPointOf(2, 1);
        MoveOverViewer(at);
        QCOMPARE(f1->Label3->text(), QStringLiteral("Cursor: 2,1"));
        // The swatch keeps the alpha, while the text below gives only the colour, #FF8000.
        QCOMPARE(f1->Rectangle1->FillColor(), 0x80FF8000u);
        QCOMPARE(f1->Label4->text(),
                 QStringLiteral("#FF8000  Move cursor to interesting color to blink shape on [3D color distribution]"));
        // The viewer draws that very pixel under the pointer.
        const QImage shown = f1->ImageViewer1->grab().toImage();
        // Taken at an opaque pixel, not the half transparent one, whose drawn colour would depend
        // on what lies behind it.
        const QRgb drawn = shown.pixel(ViewPointOf(1, 0));
        QCOMPARE(drawn & 0xFFFFFFu, photo.pixel(1, 0) & 0xFFFFFFu);

        // Another photo with the pointer elsewhere: the old reading stays until the pointer moves.
        QCursor::setPos(f1->mapToGlobal(QPoint(2, f1->height() - 2)));
        QTRY_COMPARE(QCursor::pos(), f1->mapToGlobal(QPoint(2, f1->height() - 2)));
        Open(Photo("a.png"));
        QCOMPARE(f1->Label3->text(), QStringLiteral("Cursor: 2,1"));
        // With the pointer over the photo, the new photo is read there at once.
        const QPoint middle = f1->ImageViewer1->rect().center();
        QCursor::setPos(f1->ImageViewer1->mapToGlobal(middle));
        QTRY_COMPARE(QCursor::pos(), f1->ImageViewer1->mapToGlobal(middle));
        Open(Photo("c.PNG"));
        std::int32_t px, py;
        // The pixel under the middle depends on the viewer's size, so the viewer is asked for it;
        // the colour needs no such care, as c.PNG is blue all over.
        f1->ImageViewer1->PixelAt(middle.x(), middle.y(), px, py);
        QCOMPARE(f1->Label3->text(), QStringLiteral("Cursor: %1,%2").arg(px).arg(py));
        QVERIFY(f1->Label4->text().startsWith(QStringLiteral("#0000FF")));
    }
};

// The class is declared in a source file, so the code that moc makes for it is included below; Qt
// Test finds the private slots through it.
QTEST_MAIN(BrowsingWindowTest)
#include "BrowsingWindowTest.moc"
