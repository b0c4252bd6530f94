#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "AppContext.h"
#include "ColorGrid.h"
#include "ImageViewer.h"
#include "PhotoFiles.h"
#include "PhotoExplorer.h"
#include "ShapeGestures.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"
#include "cells/CellsWindow.h"
#include "compare/ComparedWindow.h"
#include "palette/PaletteWindow.h"
#include "platform/ElidedLabel.h"
#include "platform/Timer.h"

using namespace testsupport;

// Two photos in one box: B beside A in its own window, the 3D view of both,
// how alike they are, marks made in both and a region in each.
class CompareWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;
    QString pathA, pathB;

    // 40 x 30: red on the left half (600 pixels), black on the right.
    static QImage RedAndBlack() {
        QImage image = Filled(40, 30, 0xFF000000u);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 20; ++x)
                image.setPixel(x, y, 0xFFFF0000u);
        return image;
    }

    ComparedWindow* Compared() const { return f1->ComparedView; }

    void CompareWith(const QString& path) {
        dialogs->nextOpen = path;
        f1->CompareItem->trigger();
    }

    // The last line of kelvaro-cli compare at the window's resolution and space.
    QString CliLikeness(const QStringList& extra = {}) {
        QProcess cli;
        cli.start(QStringLiteral(KELVARO_CLI), QStringList{"compare", pathA, pathB, "--resolution", "10"} + extra);
        if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
            return QStringLiteral("kelvaro-cli failed");
        const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // "# intersection=25.00% deltaE00=61.63" as the window says it.
        const QString last = lines.last();
        return QStringLiteral("Intersection %1%   \u0394E00 %2")
            .arg(last.section('=', 1, 1).section('%', 0, 0), last.section('=', 2));
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        QVERIFY(HoldStill(app, 10, 20));
        f4->TrackBar4->setValue(400);
        f4->Dummy1.Position.Z = 400;
        f4->show();
        QVERIFY(QTest::qWaitForWindowExposed(f4));
        pathA = dir->filePath("quarters.png");
        pathB = dir->filePath("red-and-black.png");
        QVERIFY(SavePng(Quarters(), pathA));
        QVERIFY(SavePng(RedAndBlack(), pathB));
    }

    void cleanup() { StopProgram(); }

    // At their start sizes every text is whole: the main window with a
    // region and marks, the 3D window comparing, the compared photo; a 3D
    // window made narrow cuts its texts short instead of drawing them over
    // each other. The tool windows open clear of each other.
    void windowsOpenApartWithTheirTextsWhole() {
        const QString large = dir->filePath("large.png");
        QVERIFY(SavePng(photofiles::Noise(1600, 1200), large));
        program->Open(large);
        CompareWith(pathB);
        f1->CellsItem->trigger();
        f1->MainColoursItem->trigger();
        const QList<QWidget*> tools{static_cast<QWidget*>(Compared()), static_cast<QWidget*>(f1->CellsView),
                                    static_cast<QWidget*>(f1->PaletteView)};
        const QRect screen = f1->screen()->availableGeometry();
        for (int i = 0; i < tools.size(); ++i) {
            QVERIFY(tools[i] && tools[i]->isVisible());
            QVERIFY(screen.contains(tools[i]->frameGeometry()));
            for (int j = i + 1; j < tools.size(); ++j)
                QVERIFY2(!tools[i]->frameGeometry().intersects(tools[j]->frameGeometry()),
                         qPrintable(tools[i]->windowTitle() + " over " + tools[j]->windowTitle()));
        }
        // A region of four-digit numbers and many pixels marked in it.
        ImageViewer* viewer = f1->ImageViewer1;
        const QRect fitted = viewer->FittedRect();
        QTest::mousePress(viewer, Qt::LeftButton, {}, fitted.topLeft() + QPoint(300, 200));
        QTest::mouseMove(viewer, fitted.bottomRight() - QPoint(5, 5));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, fitted.bottomRight() - QPoint(5, 5));
        QVERIFY(app->study.A().Region.Width > 1000);
        f1->MenuItem30->trigger();  // resolution 10: a cell holds many pixels
        f4->Timer2Timer();
        QTest::mouseClick(viewer, Qt::LeftButton, {}, fitted.center());
        QVERIFY(app->study.A().Marked.total > 1000);
        f4->UpdateStatusBarExecute();
        QTest::qWait(50);
        auto whole = [](const QLabel* label) {
            for (const QString& line : label->text().split('\n'))
                if (line.contains(QChar(0x2026)) || label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                    return false;
            return !label->text().trimmed().isEmpty();
        };
        const QList<const QLabel*> labels{f1->ExploreLabel, f1->ProfileLabel, f1->ZoomLabel, f1->Label1, f1->Label2,
                                          f4->Label1, f4->Label2, f4->Label3, f4->LikenessLabel, Compared()->Colours,
                                          Compared()->Zoom};
        for (const QLabel* label : labels)
            QVERIFY2(whole(label), qPrintable(label->objectName() + ": " + label->text()));
        QCOMPARE(f1->ExploreLabel->text().split('\n').size(), 2);
        // Narrow, the 3D window's texts end in an ellipsis, each in its own place.
        f4->resize(320, f4->height());
        QTRY_COMPARE(f4->width(), std::max(320, f4->minimumSizeHint().width()));
        QVERIFY2(f4->width() <= 330, qPrintable(QString::number(f4->minimumSizeHint().width())));
        const QList<QLabel*> status{f4->Label1, f4->Label2, f4->Label3};
        for (int i = 0; i < status.size(); ++i)
            for (int j = i + 1; j < status.size(); ++j)
                QVERIFY(!status[i]->geometry().intersects(status[j]->geometry()));
        QVERIFY(static_cast<ElidedLabel*>(f4->Label1)->Elided());
        QCOMPARE(static_cast<ElidedLabel*>(f4->Label1)->TipText(), f4->Label1->text());
        SaveScreenshot(f4->grab().toImage(), "narrow-3d");
        SaveScreenshot(f1->grab().toImage(), "texts-main");
    }

    void comparingOpensBAndSaysHowAlike() {
        // Nothing to compare with before a photo is open.
        CompareWith(pathB);
        QVERIFY(!app->study.Comparing());
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(!f1->EndCompareItem->isEnabled() && !f1->CompareDifferenceItem->isEnabled());
        QVERIFY(f4->LikenessLabel->isHidden());

        program->Open(pathA);
        CompareWith(pathB);
        QVERIFY(Compared() && Compared()->isVisible());
        QCOMPARE(Compared()->windowTitle(), "Compared photo - " + pathB);
        QCOMPARE(Compared()->Viewer->Bitmap().size(), QSize(40, 30));
        QVERIFY(f1->EndCompareItem->isEnabled() && f1->CompareBothItem->isChecked());
        // Red is a quarter of A and half of B: the intersection is 25%.
        QVERIFY(f4->LikenessLabel->isVisible());
        QVERIFY2(f4->LikenessLabel->text().startsWith("Intersection 25.00%   \u0394E00 "),
                 qPrintable(f4->LikenessLabel->text()));
        QCOMPARE(f4->LikenessLabel->text(), CliLikeness());
        // B is not a photo the user opened: it stays out of the history.
        QVERIFY(!app->Form6->Entries().contains(pathB));
        // Cells of A and of B; black only in B, as an outline.
        QCOMPARE(app->study.GridCounts().total, 4800u);
        QCOMPARE(app->study.B().Counts.total, 1200u);
        QVERIFY(!f4->Scene.Outlines(OutlineSet::Comparison).empty());

        // Hover names both photos' counts.
        f4->Dummy1.RotationAngle = {0, 0, 0};
        MoveOver(f4, CornerOf(f4, 0xFFFF0000u));
        QVERIFY2(f4->Gestures->InfoText().endsWith("#FF0000   A 1,200 px 25.00%, B 600 px 50.00%"),
                 qPrintable(f4->Gestures->InfoText()));

        // Difference: red is drawn by how much more B has.
        f1->CompareDifferenceItem->trigger();
        QVERIFY(f1->CompareDifferenceItem->isChecked());
        QCOMPARE(app->study.Settings().View, ComparisonView::Difference);
        QCOMPARE(f4->LikenessLabel->text(), CliLikeness());

        // A new A keeps B, and the view chosen.
        const QString other = dir->filePath("red.png");
        QVERIFY(SavePng(Filled(10, 10, 0xFFFF0000u), other));
        program->Open(other);
        QVERIFY(Compared()->isVisible());
        QCOMPARE(app->study.B().Path, pathB);
        QVERIFY2(f4->LikenessLabel->text().startsWith("Intersection 50.00%"), qPrintable(f4->LikenessLabel->text()));
        QVERIFY(f1->CompareDifferenceItem->isChecked());

        // A B that cannot be read leaves the comparison as it was.
        const QString broken = dir->filePath("broken.png");
        QVERIFY(WriteFile(broken, "not a photo"));
        CompareWith(broken);
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors.first().contains("broken.png"), qPrintable(dialogs->errors.first()));
        QCOMPARE(app->study.B().Path, pathB);

        // Closing the window ends the comparison.
        Compared()->close();
        QVERIFY(!app->study.Comparing());
        QVERIFY(f4->LikenessLabel->isHidden());
        QVERIFY(f4->Scene.Outlines(OutlineSet::Comparison).empty());
        QVERIFY(!f1->EndCompareItem->isEnabled());
        QCOMPARE(app->study.GridCounts().total, 100u);
        // The next comparison starts with A and B.
        CompareWith(pathB);
        QVERIFY(f1->CompareBothItem->isChecked());
        f1->EndCompareItem->trigger();
        QVERIFY(!Compared()->isVisible());
    }

    void marksAreMadeInBothRegionsInOne() {
        program->Open(pathA);
        CompareWith(pathB);
        const Study& s = app->study;
        // A click on red's shape marks red in both photos.
        const std::int32_t red = CellIndex(0xFFFF0000u, 10), black = CellIndex(0xFF000000u, 10);
        app->study.ShapeClicked(red, false);
        QCOMPARE(s.A().Marked.total, 1200u);
        QCOMPARE(s.B().Marked.total, 600u);
        QVERIFY(f1->ImageViewer1->ShowsInstead() && Compared()->Viewer->ShowsInstead());
        QCOMPARE(Compared()->Explorer->Text(), QStringLiteral("Marked: 600 pixels (50.00%)"));
        QCOMPARE(f4->Scene.Outlines(OutlineSet::Marks).size(), 2u);
        // A click on a black pixel of B marks black, which A does not hold.
        const QRect fitted = Compared()->Viewer->FittedRect();
        QTest::mouseClick(Compared()->Viewer, Qt::LeftButton, {}, fitted.center() + QPoint(fitted.width() / 4, 0));
        QCOMPARE(s.A().Marked.total, 0u);
        QCOMPARE(s.B().Marked.total, 600u);
        QVERIFY(s.B().Marked.Holds(black));
        // Shift adds red again; Shift on a cell either photo shows takes it away.
        app->study.ShapeClicked(red, true);
        QCOMPARE(s.B().Marked.total, 1200u);
        QCOMPARE(s.A().Marked.total, 1200u);
        app->study.ShapeClicked(black, true);
        QCOMPARE(s.B().Marked.total, 600u);
        QCOMPARE(s.A().Marked.total, 1200u);

        // A region dragged in B is B's alone: its black half against all of A.
        QTest::mousePress(Compared()->Viewer, Qt::LeftButton, {}, fitted.center() + QPoint(4, -fitted.height() / 3));
        QTest::mouseMove(Compared()->Viewer, fitted.center() + QPoint(fitted.width() / 4, 0));
        QTest::mouseRelease(Compared()->Viewer, Qt::LeftButton, {},
                            fitted.bottomRight() - QPoint(fitted.width() / 10, fitted.height() / 10));
        QVERIFY(!s.B().Region.IsEmpty());
        QVERIFY(s.A().Region.IsEmpty());
        QVERIFY(s.B().Region.X >= 20);
        QVERIFY(Compared()->Explorer->Text().startsWith("Region "));
        QVERIFY(f1->Explorer->Text().startsWith("Marked: 1200 pixels"));
        QVERIFY2(f4->LikenessLabel->text().startsWith("Intersection 0.00%"), qPrintable(f4->LikenessLabel->text()));
        const PhotoRegion& r = s.B().Region;
        QCOMPARE(f4->LikenessLabel->text(),
                 CliLikeness({"--region-b", QStringLiteral("%1,%2,%3,%4").arg(r.X).arg(r.Y).arg(r.Width).arg(r.Height)}));
        // Red's marks outlast the rebuild, in A; B's region holds no red.
        QCOMPARE(s.A().Marked.total, 1200u);
        QCOMPARE(s.B().Marked.total, 0u);
        // Esc in B's window: its whole photo again.
        Compared()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Compared()));
        QTest::keyClick(Compared(), Qt::Key_Escape);
        QVERIFY(s.B().Region.IsEmpty());
        QCOMPARE(s.B().Marked.total, 600u);
        QVERIFY2(f4->LikenessLabel->text().startsWith("Intersection 25.00%"), qPrintable(f4->LikenessLabel->text()));
        // For a person to look at: KELVARO_SCREENSHOTS=folder saves the windows.
        const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
        if (!folder.isEmpty()) {
            f4->grab().save(folder + "/compare-3d.png");
            Compared()->grab().save(folder + "/compare-b.png");
        }
    }
};

QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
