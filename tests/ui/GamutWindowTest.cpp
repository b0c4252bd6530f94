#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "AppContext.h"
#include "IccFiles.h"
#include "ImageViewer.h"
#include "PhotoFiles.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "ShapeGestures.h"
#include "Viewport3D.h"
#include "gamut/GamutMenu.h"

using namespace testsupport;

class GamutWindowTest : public ProgramTest {
    Q_OBJECT

    QAction* Item(const QString& text) const {
        for (QAction* item : app->Gamut->Targets->actions())
            if (item->text() == text)
                return item;
        return nullptr;
    }

    // The colour on the screen at a fraction of the photo's width, half way down.
    QRgb OnScreen(double across) const {
        ImageViewer* viewer = app->Form1->ImageViewer1;
        QTest::qWait(20);
        const QRect fitted = viewer->FittedRect();
        const QImage screen = viewer->grab().toImage();
        return screen.pixel(fitted.left() + int(fitted.width() * across), fitted.center().y()) | 0xFF000000u;
    }

    // 40 x 30 pixels in Display P3 (its iCCP chunk): P3's red in the left
    // quarter (outside sRGB), a blue inside every target in the rest.
    QString P3Photo() {
        QFile icc(QStringLiteral(KELVARO_TEST_DATA "/formats/display-p3.icc"));
        if (!icc.open(QIODevice::ReadOnly))
            return QString();
        QImage photo(40, 30, QImage::Format_ARGB32);
        photo.fill(0xFF4060A0u);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 10; ++x)
                photo.setPixel(x, y, 0xFFFF0000u);
        return TaggedPng(QStringLiteral("p3.png"), photo, icc.readAll());
    }

    // A PNG of photo that carries icc in its iCCP chunk.
    QString TaggedPng(const QString& name, const QImage& photo, const QByteArray& icc) {
        const QString path = dir->filePath(name);
        const QByteArray iccp = QByteArray("Profile", 8) + '\0' + photofiles::Deflated(icc);
        return photofiles::Write(path, photofiles::WithPngChunks(photofiles::Encode(photo, "png"),
                                                                 photofiles::PngChunk("iCCP", iccp)))
                   ? path
                   : QString();
    }

    // The space chosen, the target's outline in the scene, the 3D window shown.
    void ShowOutlineIn(QAction* space) {
        QVERIFY(app->study.Scene().Gamut.empty());
        space->trigger();
        QVERIFY(app->study.SceneReady());
        QCOMPARE(app->study.Scene().Gamut.size(), 1u);
        QVERIFY(app->study.Scene().Gamut[0].Ends.size() > 1000);
        app->Form4->show();
        QVERIFY(QTest::qWaitForWindowExposed(app->Form4));
    }

private slots:
    void init() {
        StartProgram();
        app->Form1->show();
    }
    void cleanup() { StopProgram(); }

    // A target chosen: the 3D window's line tells what of the photo (or its
    // region) lies outside; the warning paints those pixels grey, only
    // within the region; None takes both away.
    void aTargetsFiguresAndWarning() {
        QLabel* line = app->Form4->GamutLabel;
        QVERIFY(line->isHidden());
        QVERIFY(!app->Gamut->WarningItem->isChecked());
        QVERIFY(Item(QStringLiteral("None"))->isChecked());
        QVERIFY(!app->Gamut->PhotoProfileItem->isEnabled());
        program->Open(P3Photo());
        QVERIFY(app->study.SceneReady());
        QVERIFY(app->Gamut->PhotoProfileItem->isEnabled());
        const QRgb red = OnScreen(0.125), blue = OnScreen(0.75);

        Item(QStringLiteral("sRGB"))->trigger();
        const double deltaE = app->study.Verdict(Side::A)->DeltaE(0xFFFF0000u);
        QVERIFY(deltaE > 6.7 && deltaE < 6.9);
        const QString figures = QString::number(deltaE, 'f', 2);
        QVERIFY(!line->isHidden());
        QCOMPARE(line->text(),
                 QStringLiteral("Outside sRGB: 25.00% of the pixels, ΔE00 mean %1, max %1").arg(figures));
        QCOMPARE(OnScreen(0.125), red);  // no warning yet

        app->Gamut->WarningItem->trigger();
        QVERIFY(app->study.GamutWarning());
        QCOMPARE(OnScreen(0.125), 0xFF808080u);
        QCOMPARE(OnScreen(0.75), blue);
        // A colour of one's own; cancelling keeps it.
        dialogs->nextColour = 0xFF20E040u;
        app->Gamut->WarningColourItem->trigger();
        QCOMPARE(OnScreen(0.125), 0xFF20E040u);
        dialogs->nextColour = 0;
        app->Gamut->WarningColourItem->trigger();
        QCOMPARE(app->study.GamutWarningColour(), 0xFF20E040u);
        dialogs->nextColour = 0xFF808080u;
        app->Gamut->WarningColourItem->trigger();
        QCOMPARE(OnScreen(0.125), 0xFF808080u);
        SaveScreenshot(app->Form1->grab().toImage(), QStringLiteral("gamut-warning"));
        // The cell of the red holds its 300 pixels outside: outlined in the 3D view, and said over its shape.
        QCOMPARE(app->study.OutsideCounts().total, 300u);
        QVERIFY(!app->study.Scene().Outlines(OutlineSet::Gamut).empty());
        app->Form4->show();
        QVERIFY(QTest::qWaitForWindowExposed(app->Form4));
        QVERIFY(HoldStill(app, 50));
        MoveOver(app->Form4, CornerOf(app->Form4, 0xFFFF0000u));
        QVERIFY2(app->Form4->Gestures->InfoText().endsWith(QStringLiteral("   300 outside sRGB")),
                 qPrintable(app->Form4->Gestures->InfoText()));

        // A region of the blue alone: nothing outside, and the red beyond it as it was.
        app->study.SetRegion(Side::A, PhotoRegion{20, 0, 20, 30});
        QCOMPARE(line->text(), QStringLiteral("Outside sRGB: 0.00% of the pixels, ΔE00 mean 0.00, max 0.00"));
        QCOMPARE(OnScreen(0.125), red);
        app->study.WholePhoto(Side::A);

        Item(QStringLiteral("The photo's profile"))->trigger();
        QCOMPARE(line->text(),
                 QStringLiteral("Outside Display P3: 0.00% of the pixels, ΔE00 mean 0.00, max 0.00"));
        QCOMPARE(OnScreen(0.125), red);

        // The outline: none in RGB; in CIELAB over the shapes, as drawn.
        Item(QStringLiteral("sRGB"))->trigger();
        ShowOutlineIn(app->Form1->SpaceLabItem);
        if (QTest::currentTestFailed())
            return;
        const QImage view = app->Form4->Viewport3D1->grabFramebuffer();
        int outline = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x)
                outline += (view.pixel(x, y) & 0xFFFFFFu) == 0xE000E0u;
        QVERIFY2(outline > 500, qPrintable(QString::number(outline)));
        SaveScreenshot(app->Form4->grab().toImage(), QStringLiteral("gamut-outline"));

        Item(QStringLiteral("None"))->trigger();
        QVERIFY(line->isHidden());
        QVERIFY(app->study.Scene().Gamut.empty());
        QVERIFY(app->study.Scene().Outlines(OutlineSet::Gamut).empty());
        QCOMPARE(OnScreen(0.125), red);
    }

    // A photo wider than Rec. 2020 in CIE LCh: its green lies beyond the
    // greatest chroma, and a line under the status bar counts its pixels;
    // in CIELAB, or for a photo without such colours, no line.
    void chromaBeyondTheOutermostRing() {
        QImage photo(40, 30, QImage::Format_ARGB32);
        photo.fill(0xFF806040u);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 7; ++x)
                photo.setPixel(x, y, 0xFF00FF00u);
        const QString path = TaggedPng(QStringLiteral("wide.png"), photo, iccfiles::Wide(QStringLiteral("Wide")));
        QVERIFY(!path.isEmpty());
        QLabel* line = app->Form4->ChromaLabel;
        program->Open(path);
        QVERIFY(line->isHidden());
        app->Form1->SpaceLchItem->trigger();
        QVERIFY(app->study.SceneReady());
        QVERIFY(!line->isHidden());
        QCOMPARE(line->text(), QStringLiteral("210 pixels beyond chroma 210, in the outermost ring"));
        app->Form1->SpaceOklchItem->trigger();
        QCOMPARE(line->text(), QStringLiteral("210 pixels beyond chroma 0.47, in the outermost ring"));
        app->Form1->SpaceLabItem->trigger();
        QVERIFY(line->isHidden());
        app->Form1->SpaceLchItem->trigger();
        QVERIFY(!line->isHidden());
        program->Open(P3Photo());
        QVERIFY(line->isHidden());
    }

    // Profile from file: a printer's profile names the target; a file that
    // is no profile is refused by name and the choice before stays.
    void aProfileFromAFile() {
        program->Open(P3Photo());
        QVERIFY(app->study.SceneReady());
        const QString press = dir->filePath(QStringLiteral("press.icc"));
        QVERIFY(photofiles::Write(press, iccfiles::PrinterCmyk(QStringLiteral("Test press"))));
        dialogs->nextProfile = press;
        app->Gamut->FromFileItem->trigger();
        QVERIFY(app->Gamut->FromFileItem->isChecked());
        QVERIFY(app->Form4->GamutLabel->text().startsWith(QStringLiteral("Outside Test press: ")));
        QVERIFY(!app->Form4->GamutLabel->text().startsWith(QStringLiteral("Outside Test press: 0.00%")));
        // Its outline in Oklch: the surface the printer reaches.
        ShowOutlineIn(app->Form1->SpaceOklchItem);
        if (QTest::currentTestFailed())
            return;
        SaveScreenshot(app->Form4->grab().toImage(), QStringLiteral("gamut-printer-oklch"));
        app->Form1->SpaceRgbItem->trigger();

        Item(QStringLiteral("Rec. 2020"))->trigger();
        const QString junk = dir->filePath(QStringLiteral("junk.icc"));
        QVERIFY(photofiles::Write(junk, QByteArray("not a profile")));
        dialogs->nextProfile = junk;
        app->Gamut->FromFileItem->trigger();
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY(dialogs->errors.first().contains(QStringLiteral("junk.icc")));
        QVERIFY(Item(QStringLiteral("Rec. 2020"))->isChecked());
        QCOMPARE(app->study.GamutId(), QStringLiteral("rec2020"));
    }
};

QTEST_MAIN(GamutWindowTest)
#include "GamutWindowTest.moc"
