#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "AppContext.h"
#include "ColorSpace.h"
#include "FileWriter.h"
#include "Files.h"
#include "ImageViewer.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"
#include "ViewAids.h"
#include "ViewStatus.h"
#include "AidPictures.h"
#include "ViewTools.h"
#include "Viewport3D.h"
#include "platform/Timer.h"

using namespace testsupport;

// Keeping and sharing what is seen: the view saved, the grid exported, the
// colour copied, photos dropped; and the aids that make the view read.
class ViewToolsWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;

    static QImage Photo() {
        QImage image(90, 60, QImage::Format_ARGB32);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x)
                image.setPixel(x, y, qRgb(x * 255 / 89, y * 255 / 59, x < 45 ? 40 : 220));
        return image;
    }

    QString PhotoPath() const { return dir->filePath("photo.png"); }

    // Pixels that differ by more than a rounding of two OpenGL contexts.
    static int PixelsApart(const QImage& one, const QImage& other) {
        int count = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
                count += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                         std::abs(qBlue(a) - qBlue(b)) > 8;
            }
        return count;
    }

    QByteArray Read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The command-line tool's grid of the same photo.
    QByteArray CliGrid(const QStringList& options) const {
        QProcess process;
        process.start(QStringLiteral(KELVARO_CLI), QStringList{"grid", PhotoPath()} + options);
        process.waitForFinished(60000);
        const QByteArray out = process.readAllStandardOutput();
        return process.exitCode() == 0 && out.count('\n') > 1 ? out : QByteArray("the tool failed");
    }

    void SaveScreenshot(const QImage& image, const QString& name) {
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(folder + "/" + name + ".png");
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        f4->Timer1->SetEnabled(false);
        QVERIFY(SavePng(Photo(), PhotoPath()));
        f1->show();
        program->Open(PhotoPath());
        QVERIFY(app->study.SceneReady());
        QVERIFY(QTest::qWaitForWindowExposed(f4));
    }

    void cleanup() { StopProgram(); }

    // Marks are colours of the cell: a pixel clicked inside a region marks
    // its cell's colours outside the region too, in every space.
    void marksReachBeyondTheRegion() {
        QImage halves(60, 40, QImage::Format_ARGB32);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                halves.setPixel(x, y, x < 30 ? qRgb(200, 30, 30) : qRgb(201, 31, 30));
        const QString path = dir->filePath("halves.png");
        QVERIFY(SavePng(halves, path));
        program->Open(path);
        Study& study = app->study;
        study.SetRegion(Side::A, PhotoRegion{0, 0, 30, 40});
        // Each space first counted with the region set: its count saw only the left half.
        for (QAction* space : {f1->SpaceLabItem, f1->SpaceOklabItem}) {
            space->trigger();
            study.PixelClicked(Side::A, 5, 5, false);
            QCOMPARE(study.CellOf(Side::A, qRgb(200, 30, 30)), study.CellOf(Side::A, qRgb(201, 31, 30)));
            QVERIFY2(study.A().Marks.Has(qRgb(201, 31, 30)), qPrintable(space->text()));
        }
    }

    // The export is the command-line tool's grid of the same photo, in the
    // same resolution, space and region.
    void exportedCellsAreTheToolsGrid() {
        const QString csv = dir->filePath("cells.csv");
        dialogs->nextSave = dir->filePath("cells");  // the ending comes by itself
        f1->ExportCellsItem->trigger();
        QCOMPARE(Read(csv), CliGrid({}));
        f1->SpaceHsvItem->trigger();
        f4->TrackBar3->setValue(20);
        f4->Action1Execute();
        app->study.SetRegion(Side::A, PhotoRegion{10, 5, 40, 30});
        f4->Action1Execute();
        dialogs->nextConfirm = true;  // cells.csv is there now: replace it
        f1->ExportCellsItem->trigger();
        QCOMPARE(dialogs->questions.size(), 1);
        QCOMPARE(Read(csv), CliGrid({"--resolution", "20", "--space", "hsv", "--region", "10,5,40,30"}));
        // A file that cannot be written: an error naming it, nothing left behind.
        dialogs->nextSave = dir->filePath("missing/cells.csv");
        f1->ExportCellsItem->trigger();
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors[0].contains(dir->filePath("missing/cells.csv")), qPrintable(dialogs->errors[0]));
        // A disk that fills while writing: the file keeps what it held, no
        // half-written one beside it.
        const QByteArray before = Read(csv);
        dialogs->nextSave = csv;
        f4->TrackBar3->setValue(30);
        f4->Action1Execute();
        FailNextReplaceAt(FileStep::Write, ENOSPC);
        f1->ExportCellsItem->trigger();
        QCOMPARE(dialogs->errors.size(), 2);
        QVERIFY2(dialogs->errors[1].contains(csv), qPrintable(dialogs->errors[1]));
        QCOMPARE(Read(csv), before);
        QCOMPARE(QDir(dir->path()).entryList({"*.csv*", ".*csv*"}, QDir::Files | QDir::Hidden), QStringList{"cells.csv"});
    }

    // Whatever the user typed, an existing file is replaced only after the
    // question; a file whose mode protects it is never replaced.
    void noFileIsReplacedUnasked() {
        const QByteArray old = "keep me";
        for (const char* name : {"keep.csv", "keep.png", "locked.csv"})
            QVERIFY(WriteFile(dir->filePath(name), old));
        QVERIFY(QFile::setPermissions(dir->filePath("locked.csv"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const struct {
            QAction* item;
            const char* existing;
        } exports[] = {{f1->ExportCellsItem, "keep.csv"}, {f1->SaveViewItem, "keep.png"}};
        for (const auto& e : exports) {
            dialogs->nextSave = dir->filePath("keep");  // typed without its ending
            dialogs->questions.clear();
            dialogs->nextConfirm = false;
            e.item->trigger();
            QCOMPARE(dialogs->questions.size(), 1);
            QVERIFY2(dialogs->questions[0].contains(dir->filePath(e.existing)), qPrintable(dialogs->questions[0]));
            QCOMPARE(Read(dir->filePath(e.existing)), old);
            dialogs->nextConfirm = true;
            e.item->trigger();
            QVERIFY(Read(dir->filePath(e.existing)) != old);
        }
        QVERIFY(dialogs->errors.isEmpty());
        dialogs->nextSave = dir->filePath("locked.csv");
        f1->ExportCellsItem->trigger();
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors[0].contains(dir->filePath("locked.csv")), qPrintable(dialogs->errors[0]));
        QCOMPARE(Read(dir->filePath("locked.csv")), old);
    }

    // The photo studied is never written over, whatever the answer to the
    // question: a PNG view onto photo.png, the cells onto a PNG named .csv.
    void theStudiedPhotoIsNeverReplaced() {
        const QString named = dir->filePath("photo-as.csv");
        QVERIFY(QFile::copy(PhotoPath(), named));
        dialogs->nextConfirm = true;
        const std::pair<QAction*, QString> saves[] = {{f1->SaveViewItem, PhotoPath()}, {f1->ExportCellsItem, named}};
        for (const auto& [item, photo] : saves) {
            program->Open(photo);
            QCOMPARE(app->study.A().Path, photo);
            const QByteArray old = Read(photo);
            dialogs->errors.clear();
            dialogs->nextSave = photo;
            item->trigger();
            QCOMPARE(dialogs->errors.size(), 1);
            QVERIFY2(dialogs->errors[0].contains(QStringLiteral("It is the photo")), qPrintable(dialogs->errors[0]));
            QCOMPARE(Read(photo), old);
        }
    }

    // After a photo fails to load, the photo, its scene, region and texts
    // stay, and the two exports save what is shown under its name.
    void aFailedLoadStillSavesWhatIsShown() {
        app->study.SetRegion(Side::A, PhotoRegion{10, 5, 40, 30});
        f4->Action1Execute();
        QVERIFY(WriteFile(dir->filePath("broken.png"), "not a photo"));
        program->Open(dir->filePath("broken.png"));
        QVERIFY(!app->study.SceneReady());
        QCOMPARE(dialogs->errors.size(), 1);
        const QString csv = dir->filePath("shown.csv");
        dialogs->nextSave = csv;
        f1->ExportCellsItem->trigger();
        QCOMPARE(dialogs->saveSuggested, dir->filePath("photo-cells.csv"));
        QCOMPARE(Read(csv), CliGrid({"--region", "10,5,40,30"}));
        dialogs->nextSave = dir->filePath("shown.png");
        f1->SaveViewItem->trigger();
        QCOMPARE(dialogs->saveSuggested, dir->filePath("photo-3d.png"));
        QCOMPARE(QImage(dir->filePath("shown.png")).size(), f4->Viewport3D1->size());
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY(dialogs->messages.isEmpty());
    }

    // Twice the size is drawn anew: the same picture, with twice the detail.
    void savedViewsAtTheirSizes() {
        f4->resize(700, 560);
        QCoreApplication::processEvents();
        const QString png = dir->filePath("view.png");
        dialogs->nextSave = png;
        f1->SaveViewItem->trigger();
        QVERIFY2(dialogs->errors.isEmpty(), qPrintable(dialogs->errors.join('\n')));
        QCOMPARE(dialogs->saveFilters.size(), 6);
        const QImage one(png);
        QCOMPARE(one.size(), f4->Viewport3D1->size());
        dialogs->nextSaveFilter = 1;  // twice the size
        f1->SaveViewItem->trigger();
        const QImage two = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(two.size(), one.size() * 2);
        SaveScreenshot(two, "saved-2x");
        // Averaged back to the window's size it is the same picture...
        double difference = 0;
        int notFlat = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                const QRgb a = two.pixel(2 * x, 2 * y), b = two.pixel(2 * x + 1, 2 * y), c = two.pixel(2 * x, 2 * y + 1),
                           d = two.pixel(2 * x + 1, 2 * y + 1);
                const int mean = (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d)) / 4;
                difference += std::abs(mean - qGreen(one.pixel(x, y)));
                notFlat += !(a == b && b == c && c == d);
            }
        QVERIFY2(difference / (one.width() * one.height()) < 4, qPrintable(QString::number(difference)));
        // ...and not the small one made large: its 2 x 2 blocks are not all flat.
        QVERIFY(notFlat > 500);
        // Without the background: nothing where no shape is, the shapes opaque.
        dialogs->nextSaveFilter = 3;
        f1->SaveViewItem->trigger();
        const QImage bare = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(bare.pixel(2, 2)), 0);
        int opaque = 0;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x)
                opaque += qAlpha(bare.pixel(x, y)) == 255;
        QVERIFY(opaque > 1000);
    }

    void aDroppedPhotoOpensAsFileOpenWould() {
        const QString other = dir->filePath("other.png");
        QVERIFY(SavePng(Filled(4, 4, 0xFF00FF00u), other));
        QVERIFY(Drop(f1, {QUrl::fromLocalFile(other), QUrl::fromLocalFile(PhotoPath())}));
        QCOMPARE(f1->OpenDialog1.FileName, other);
        QCOMPARE(f1->ImageViewer1->Bitmap().pixel(0, 0), 0xFF00FF00u);
        QCOMPARE(app->Form6->Entries().last(), other);
        QVERIFY(Drop(f4, {QUrl::fromLocalFile(PhotoPath())}));  // on the 3D window too
        QCOMPARE(f1->OpenDialog1.FileName, PhotoPath());
        QCOMPARE(app->Form6->Entries().size(), 2);
        QVERIFY(Drop(f1, {QUrl::fromLocalFile(dir->path())}));
        QVERIFY(Drop(f1, {QUrl(QStringLiteral("https://example.com/photo.jpg"))}));
        QCOMPARE(dialogs->messages.size(), 2);
        QVERIFY(dialogs->messages[0].contains(dir->path()) && dialogs->messages[0].contains("folder"));
        // Plain text, no file: refused with a word too.
        QMimeData text;
        text.setText(QStringLiteral("a few words"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f4, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f4, &drop);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs->messages.size(), 3);
        QVERIFY2(dialogs->messages[2].contains("a few words") && dialogs->messages[2].contains("not a file"),
                 qPrintable(dialogs->messages[2]));
        QCOMPARE(f1->OpenDialog1.FileName, PhotoPath());
        QCOMPARE(app->Form6->Entries().size(), 2);
    }

    // Only the colour of the shown photo's pixel under the pointer is
    // copied; otherwise nothing is, and the status bar says why.
    void theColourUnderThePointerIsCopied() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QRect fitted = f1->ImageViewer1->FittedRect();
        auto copyRefused = [&] {
            clipboard->setText(QStringLiteral("before"));
            f1->CopyColourItem->trigger();
            return clipboard->text() == QStringLiteral("before") && f1->NoticeLabel->isVisible() &&
                   f1->NoticeLabel->text().startsWith("Nothing copied") && !f1->Label4->isVisible();
        };
        QVERIFY(copyRefused());  // the photo has not been read yet
        f1->ImageViewer1MouseMove(fitted.left() + 2, fitted.top() + 2);  // pixel (0, 0): 0, 0, 40
        QVERIFY(!f1->NoticeLabel->isVisible() && f1->Label4->isVisible());  // the reading ends the notice
        f1->CopyColourItem->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("#000028"));
        QVERIFY(fitted.left() > 30);
        f1->ImageViewer1MouseMove(1, fitted.top() + 2);  // over the letterbox
        QVERIFY(copyRefused());
        QVERIFY(f1->Rectangle1->actions().contains(f1->CopyColourItem));
        QCOMPARE(f1->Rectangle1->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Before any photo at all.
        TestProgram fresh;
        TForm1* other = fresh.app->Form1;
        clipboard->setText(QStringLiteral("before"));
        other->CopyColourItem->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QVERIFY(other->NoticeLabel->text().contains("no photo"));
    }

    // Fit whole cube: every corner of the box in view, at every rotation;
    // where the greatest distance cannot do it, the shifts come towards the
    // middle, and the status bar says so at once.
    void fitWholeCubeShowsEveryCorner() {
        const QSize view = f4->Viewport3D1->size();
        const Vec3f shifts[] = {{60, 0, 0}, {250, 0, 0}, {-250, -250, 0}, {0, 250, 0}};
        for (const Vec3f& shift : shifts) {
            f4->TrackBar1->setValue(shift.X);
            f4->TrackBar2->setValue(shift.Y);
            f1->FitCubeItem->trigger();
            const Vec3f at = f4->Dummy1.Position;
            QCOMPARE(f4->TrackBar1->Value(), double(at.X));
            QCOMPARE(f4->TrackBar2->Value(), double(at.Y));
            QCOMPARE(f4->TrackBar4->Value(), double(at.Z));
            QVERIFY(at.Z > 100 && at.Z <= 400);
            QVERIFY(std::abs(at.X) <= std::abs(shift.X) && std::abs(at.Y) <= std::abs(shift.Y));
            QCOMPARE(f4->Label3->text(), ViewStatusLabel3(at.X, at.Y, at.Z + 400));
            for (const Vec3f& turn : {Vec3f{0, 0, 0}, Vec3f{35, 45, 0}, Vec3f{-60, 10, 80}, Vec3f{120, -150, 33}}) {
                f4->Dummy1.RotationAngle = turn;
                for (const float x : {-128.0f, 128.0f})
                    for (const float y : {-128.0f, 128.0f})
                        for (const float z : {-128.0f, 128.0f}) {
                            double px, py;
                            QVERIFY(ProjectToView(f4->Scene, {x, y, z}, view.width(), view.height(), px, py));
                            QVERIFY2(px >= 0 && px < view.width() && py >= 0 && py < view.height(),
                                     qPrintable(QStringLiteral("shift %1,%2: corner at %3,%4").arg(shift.X).arg(shift.Y).arg(px).arg(py)));
                        }
            }
        }
    }

    // A fixed background stays at its grey while the day-night cycle waits.
    void aFixedBackgroundHoldsTheCycle() {
        f4->Viewport3D1->SetColor(0xFFC8C8C8u);
        dialogs->nextGrey = 90;
        f1->FixedBackgroundItem->trigger();
        QVERIFY(app->study.Aids().FixedBackground);
        QCOMPARE(f4->Viewport3D1->Color(), 0xFF5A5A5Au);
        for (int i = 0; i < 5; ++i)
            f4->Timer1Timer();
        QCOMPARE(f4->Viewport3D1->Color(), 0xFF5A5A5Au);
        f1->FixedBackgroundItem->trigger();
        QCOMPARE(f4->Viewport3D1->Color(), 0xFFC8C8C8u);
        f4->Timer1Timer();
        QVERIFY(f4->Viewport3D1->Color() != 0xFFC8C8C8u);  // the cycle goes on
        dialogs->nextGrey = -1;  // the choice cancelled: nothing changes
        f1->FixedBackgroundItem->trigger();
        QVERIFY(!f1->FixedBackgroundItem->isChecked());
        QVERIFY(!app->study.Aids().FixedBackground);
    }

    // The legend tells whose share its sizes are.
    void theLegendNamesTheRegion() {
        f1->SizeLegendItem->trigger();
        QCOMPARE(LegendTitle(f4->Tools->Subject()), QStringLiteral("Share of the photo"));
        app->study.SetRegion(Side::A, PhotoRegion{10, 5, 40, 30});
        f4->Action1Execute();
        QCOMPARE(LegendTitle(f4->Tools->Subject()), QStringLiteral("Share of the region"));
        SaveScreenshot(f4->Tools->Picture(1, true), "legend-region");
    }

    // For a person to look at: the frame with its names and the size legend.
    void theAidsOnTheView() {
        f1->FrameItem->trigger();
        f1->SizeLegendItem->trigger();
        QCOMPARE(f4->Scene.Frame.Ends.size(), std::size_t(24));
        f4->Dummy1.RotationAngle = {25, -35, 0};
        f1->FitCubeItem->trigger();
        const QImage picture = f4->Tools->Picture(1, true);
        SaveScreenshot(picture, "aids-rgb");
        f1->SpaceLabItem->trigger();
        SaveScreenshot(f4->Tools->Picture(1, true), "aids-lab");
        // The frame's grey shows on white and black alike.
        int frame = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                frame += picture.pixel(x, y) == 0xFF8C8C8Cu;
        QVERIFY(frame > 200);
        // No name lies on the legend or on another name, the box unturned
        // (G's name falls in the legend's corner) or turned.
        for (const ColorSpace space : AllColorSpaces) {
            app->study.SetSpace(space);
            f4->Action1Execute();
            for (const Vec3f angles : {Vec3f{0, 0, 0}, Vec3f{25, -35, 0}, Vec3f{-60, 120, 30}, Vec3f{90, 0, 0}})
                for (const float distance : {0.0f, 400.0f}) {
                    f4->Dummy1.RotationAngle = angles;
                    f4->Dummy1.Position.Z = distance;
                    AidPictures aids;
                    const std::vector<AidPiece> pieces =
                        aids.Pieces(f4->Scene, f4->Tools->Subject(), f4->Viewport3D1->size(), 1, 1);
                    QVERIFY(pieces.size() >= 4);
                    for (std::size_t i = 0; i < pieces.size(); ++i)
                        for (std::size_t j = i + 1; j < pieces.size(); ++j)
                            QVERIFY2(!pieces[i].Area().intersects(pieces[j].Area()),
                                     qPrintable(QStringLiteral("%1: pieces %2 and %3 at %4,%5,%6")
                                                    .arg(InfoOf(space).name).arg(i).arg(j)
                                                    .arg(angles.X).arg(angles.Y).arg(angles.Z)));
                }
        }
        f1->FrameItem->trigger();
        QVERIFY(f4->Scene.Frame.Ends.empty());
    }

    // Paused, every overlay is right in the first frame after any change:
    // what the screen shows is what a picture drawn afresh shows.
    void theOverlayIsRightInTheFirstFrame() {
        app->State.AnimationPaused = true;
        f4->Viewport3D1->SetColor(0xFFFFFFFFu);
        f1->FrameItem->trigger();
        f1->SizeLegendItem->trigger();
        f4->Dummy1.RotationAngle = {25, -35, 0};
        f1->FitCubeItem->trigger();
        QCoreApplication::processEvents();
        auto differing = [&](const char* change) {
            QCoreApplication::processEvents();
            const QImage screen = f4->Viewport3D1->screen()
                                      ->grabWindow(f4->winId(), f4->Viewport3D1->x(), f4->Viewport3D1->y(),
                                                   f4->Viewport3D1->width(), f4->Viewport3D1->height())
                                      .toImage()
                                      .convertToFormat(QImage::Format_ARGB32);
            const QImage fresh = f4->Tools->Picture(1, true).convertToFormat(QImage::Format_ARGB32);
            SaveScreenshot(screen, QStringLiteral("first-frame-%1").arg(change));
            return PixelsApart(screen, fresh);
        };
        const int few = f4->Viewport3D1->width() * f4->Viewport3D1->height() / 1000;
        const std::pair<const char*, std::function<void()>> changes[] = {
            {"space", [&] { f1->SpaceLabItem->trigger(); }},
            {"cubes", [&] { f1->MenuItem50->trigger(); }},
            {"spheres", [&] { f1->MenuItem49->trigger(); }},
            {"scale", [&] { f4->TrackBar5->setValue(90); f4->Action1Execute(); }},
            {"resolution", [&] { f4->TrackBar3->setValue(20); f4->Action1Execute(); }},
            {"shift", [&] { f4->TrackBar1->setValue(-60); }},
            {"distance", [&] { f4->TrackBar4->setValue(300); }},
            {"HSV", [&] { f1->SpaceHsvItem->trigger(); }},
        };
        for (const auto& [name, change] : changes) {
            change();
            const int apart = differing(name);
            QVERIFY2(apart < few, qPrintable(QStringLiteral("%1: %2 pixels apart").arg(name).arg(apart)));
        }
    }

    // The window shows what it saves, its names following the turning box,
    // and the command line draws the same, aids and fit included.
    void theSavedViewIsTheWindowsAndTheTools() {
        f4->Viewport3D1->SetColor(0xFFFFFFFFu);
        f1->FrameItem->trigger();
        f1->SizeLegendItem->trigger();
        const auto differing = PixelsApart;
        auto picture = [&] { return f4->Tools->Picture(1, true).convertToFormat(QImage::Format_ARGB32); };
        auto shown = [&] {
            f4->Viewport3D1->update();
            QTest::qWait(50);
            return f4->Viewport3D1->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        f4->Dummy1.RotationAngle = {-20, 50, 0};
        const QImage before = shown();
        f4->Dummy1.RotationAngle = {25, -35, 0};
        f1->FitCubeItem->trigger();
        const QImage window = picture();
        const QImage turned = shown();
        SaveScreenshot(turned, "window-shown");
        QCOMPARE(turned.size(), window.size());
        const int few = window.width() * window.height() / 1000;
        QVERIFY2(differing(turned, window) < few, qPrintable(QString::number(differing(turned, window))));
        QVERIFY(differing(before, window) > 1000);

        const QSize size = window.size();
        auto render = [&](const QStringList& aids) {
            const QString out = dir->filePath("cli.png");
            QFile::remove(out);
            QProcess process;
            process.start(QStringLiteral(KELVARO_CLI),
                          QStringList{"render", PhotoPath(), "-o", out, "--size",
                                      QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "--rotation",
                                      "25,-35,0", "--fit"} + aids);
            process.waitForFinished(60000);
            return QImage(out).convertToFormat(QImage::Format_ARGB32);
        };
        const QImage same = render({"--frame", "--legend"});
        QCOMPARE(same.size(), size);
        SaveScreenshot(window, "window-aids");
        SaveScreenshot(same, "cli-aids");
        QVERIFY2(differing(window, same) < few, qPrintable(QString::number(differing(window, same))));
        // Without the names or the legend the pictures part.
        for (const QStringList& fewer : {QStringList{"--frame"}, QStringList{"--legend"}}) {
            const int apart = differing(window, render(fewer));
            QVERIFY2(apart > 300, qPrintable(fewer.join(' ') + QStringLiteral(": %1").arg(apart)));
        }
    }
};

QTEST_MAIN(ViewToolsWindowTest)
#include "ViewToolsWindowTest.moc"
