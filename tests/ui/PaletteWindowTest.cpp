/*
 * Checks the main-colours window with photos whose colour shares are known beforehand. The init
 * slot opens an 80 x 60 photo of four colours; each test then triggers the menu item before it
 * touches the window, reads the swatches' labels and drives them with mouse clicks, menu actions
 * and the size box. Changes made in the window are checked in the shared study, the photo viewer
 * and the 3D scene, while exported files are compared with the output of the command-line tool for
 * the same photo.
 */
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QScreen>
#include <QTest>

#include "AppContext.h"
#include "ImageViewer.h"
#include "PhotoExplorer.h"
#include "SceneModel.h"
#include "PhotoFiles.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "palette/PaletteWindow.h"
#include "platform/Timer.h"

using namespace testsupport;

// View > Main colours: the swatches of the photo or its region, marking a
// swatch's pixels, copying its code, and the exports, which are the tool's.
class PaletteWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;
    QString photo;

    // Reads the form's pointer afresh on every call, so it can be used right after the menu item
    // has been triggered.
    PaletteWindow* Window() const { return f1->PaletteView; }

    // The labels come in child order: the colour code first, the share second, then the text that
    // starts with the lightness. Tests pick them by that position, so a label inserted before them
    // would shift every check.
    QStringList SwatchTexts(int i) const {
        QStringList texts;
        for (const QLabel* label : Window()->Swatches().at(i)->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    QByteArray Cli(const QStringList& args) {
        QProcess cli;
        cli.start(QStringLiteral(KELVARO_CLI), args);
        // A start failure, a timeout after 60 seconds or a non-zero exit code all give "failed"
        // instead of an empty array, so a broken run can't compare equal to an empty export.
        return cli.waitForFinished(60000) && cli.exitCode() == 0 ? cli.readAllStandardOutput() : QByteArray("failed");
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        QVERIFY(HoldStill(app, 10));
        photo = dir->filePath("quarters.png");
        QVERIFY(SavePng(Quarters(), photo));
        program->Open(photo);
    }

    void cleanup() { StopProgram(); }

    void swatchesMarkCopyAndExport() {
        f1->MainColoursItem->trigger();
        QVERIFY(Window() && Window()->isVisible());
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Main colours"));
        QCOMPARE(Window()->Size()->value(), 6);
        // Four colours, fewer than six: a swatch each, largest share first.
        QCOMPARE(Window()->Swatches().size(), 4);
        // 37.50% of 4800 pixels is 1800 and 25.00% is 1200, the numbers the marks are checked
        // against below.
        QCOMPARE(SwatchTexts(0).mid(0, 2), (QStringList{"#00FF00", "37.50%"}));
        QCOMPARE(SwatchTexts(1).mid(0, 2), (QStringList{"#FF0000", "25.00%"}));
        QVERIFY(SwatchTexts(0).at(2).startsWith("L 0.87"));

        // A click marks the swatch's pixels; Shift adds the next.
        QTest::mouseClick(Window()->Swatches().at(1), Qt::LeftButton);
        QCOMPARE(app->study.A().Marked.total, 1200u);
        QVERIFY(f1->ImageViewer1->ShowsInstead());
        QVERIFY(!f4->Scene.Outlines(OutlineSet::Marks).empty());
        // With Shift the marks add up: 1200 red + 1800 green = 3000. The plain click after it
        // replaces the selection, leaving the 1800 green alone.
        QTest::mouseClick(Window()->Swatches().at(0), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(app->study.A().Marked.total, 3000u);
        QTest::mouseClick(Window()->Swatches().at(0), Qt::LeftButton);
        QCOMPARE(app->study.A().Marked.total, 1800u);
        // Its context menu copies its code.
        const QList<QAction*> actions = Window()->Swatches().at(1)->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), QStringLiteral("Copy #FF0000"));
        actions.first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FF0000"));

        // Two colours: the clusters of the four.
        Window()->Size()->setValue(2);
        QCOMPARE(Window()->Swatches().size(), 2);
        for (const QWidget* swatch : Window()->Swatches())
            QVERIFY(swatch->isVisible());

        // The exports are the tool's, byte for byte.
        const QList<QAction*> exports = Window()->PaletteMenu()->actions();
        QCOMPARE(exports.size(), 3);
        // In the order of the menu's actions, as the loop pairs them by index. The tool gets "-k
        // 2" to match the size set above; change one and the other must follow.
        const char* formats[] = {"gpl", "css", "json"};
        for (int i = 0; i < 3; ++i) {
            const QString out = dir->filePath(QStringLiteral("palette.") + formats[i]);
            dialogs->nextSave = out;
            exports[i]->trigger();
            QFile file(out);
            QVERIFY2(file.open(QIODevice::ReadOnly), formats[i]);
            QCOMPARE(file.readAll(), Cli({"palette", photo, "-k", "2", "--format", formats[i]}));
        }
        // The last export was JSON, so the last name suggested is the photo's base name with
        // "-palette.json", in the photo's own folder.
        QCOMPARE(dialogs->saveSuggested, dir->filePath("quarters-palette.json"));
        // An existing file is replaced only when the user says so.
        const QString kept = dir->filePath("kept");
        QVERIFY(WriteFile(kept + ".gpl", "old"));
        dialogs->nextSave = kept;
        exports[0]->trigger();
        QCOMPARE(dialogs->questions.size(), 1);
        QFile old(kept + ".gpl");
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void followsTheRegion() {
        f1->MainColoursItem->trigger();
        QCOMPARE(Window()->Swatches().size(), 4);
        // The left 40 columns: red 1200, green 1200 of 2400.
        ImageViewer* viewer = f1->ImageViewer1;
        const QRect fitted = viewer->FittedRect();
        // Turns photo coordinates, 80 x 60, into viewer pixels through the fitted rectangle, so
        // the drag doesn't depend on the window's size.
        auto at = [&](double x, double y) {
            return QPoint(int(fitted.x() + x * fitted.width() / 80.0), int(fitted.y() + y * fitted.height() / 60.0));
        };
        QTest::mousePress(viewer, Qt::LeftButton, {}, at(0.5, 0.5));
        QTest::mouseMove(viewer, at(20, 30));
        // The halves aim at pixel centres: from the middle of pixel (0, 0) to the middle of pixel
        // (39, 59). Both ends belong to the region, which makes it 40 x 60.
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, at(39.5, 59.5));
        QCOMPARE(app->study.A().Region, (PhotoRegion{0, 0, 40, 60}));
        QCOMPARE(Window()->Swatches().size(), 2);
        // The shares are now of the region's 2400 pixels, no longer of the photo's 4800. Both
        // colours have 1200, and green keeps the first place on a tie.
        QCOMPARE(SwatchTexts(0).mid(0, 2), (QStringList{"#00FF00", "50.00%"}));
        QCOMPARE(SwatchTexts(1).mid(0, 2), (QStringList{"#FF0000", "50.00%"}));
        QCOMPARE(QFile::exists(photo), true);
        if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty())
            Window()->grab().save(folder + "/palette.png");
    }

    // Sixteen swatches wrap into rows: the window stays on the screen and
    // every swatch within its width.
    void manySwatchesWrapOnTheScreen() {
        const QString noise = dir->filePath("noise.png");
        // Noise has enough different colours for sixteen swatches; the four-colour photo would
        // stop at four.
        QVERIFY(SavePng(photofiles::Noise(120, 90), noise));
        program->Open(noise);
        f1->MainColoursItem->trigger();
        Window()->Size()->setValue(16);
        QCOMPARE(Window()->Swatches().size(), 16);
        // Runs the event loop for a moment, so that the layout and the window's new size are in
        // place before they are measured.
        QTest::qWait(50);
        const QRect screen = Window()->screen()->availableGeometry();
        QVERIFY2(screen.contains(Window()->frameGeometry()),
                 qPrintable(QStringLiteral("%1 x %2").arg(Window()->frameGeometry().width()).arg(Window()->frameGeometry().height())));
        int rows = 0, lastTop = -1;
        for (QWidget* swatch : Window()->Swatches()) {
            const QRect inWindow(swatch->mapTo(Window(), QPoint(0, 0)), swatch->size());
            // QRect::right() is left + width - 1, so a swatch that ends exactly at the window's
            // edge still passes.
            QVERIFY(inWindow.right() < Window()->width());
            // A new row starts where the top differs from the swatch before. With lastTop at -1
            // the first swatch opens row one.
            rows += inWindow.top() != lastTop;
            lastTop = inWindow.top();
        }
        QVERIFY(rows > 1);
        if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty())
            Window()->grab().save(folder + "/palette-16.png");
    }
};

QTEST_MAIN(PaletteWindowTest)
#include "PaletteWindowTest.moc"
