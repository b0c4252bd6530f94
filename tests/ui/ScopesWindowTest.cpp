/*
 * Checks the scopes window against the command-line tool: both must draw the same picture, pixel
 * for pixel, for the same photo, region and colour space. init opens an 80 x 60 photo with four
 * flat colours and shows the window; the tests then steer it through its chooser, the study and
 * simulated mouse drags. The tool runs as a separate process on the same PNG and writes its result
 * to the test's folder, where it is read back for comparison. Since the photo's colour areas are
 * known, marked pixels can be checked by exact count.
 */
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include "AppContext.h"
#include "ImageViewer.h"
#include "ScopePicture.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "scopes/ScopesWindow.h"

using namespace testsupport;

// View > Scopes: the pictures are the tool's, they follow the study, the
// pointer shows on them and a rectangle marks the pixels of its bins.
class ScopesWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    // Path of the test photo on disk. The program and the tool both read this one file, so a
    // difference between their pictures can't come from the input.
    QString photo;

    ScopesWindow* Window() const { return f1->ScopesView; }

    // True only for a normal exit with code 0. A tool that can't start, crashes or runs longer
    // than 60 seconds counts as a failure.
    bool Cli(const QStringList& args) {
        QProcess cli;
        cli.start(QStringLiteral(KELVARO_CLI), args);
        return cli.waitForFinished(60000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    }
    // A failed run gives a null image, which can't equal a drawn picture, so the caller's
    // comparison fails too. The output file is named after the kind, so a later call for the same
    // kind replaces it. The conversion gives both sides of the comparison one pixel format.
    QImage CliPicture(const QString& kind, const QStringList& more = {}) {
        const QString out = dir->filePath(kind + ".png");
        if (!Cli(QStringList{"scope", photo, "--kind", kind, "-o", out} + more))
            return QImage();
        return QImage(out).convertToFormat(QImage::Format_ARGB32);
    }
    // Looks the kind up by its stored data, so the tests don't depend on the order of the list.
    void Choose(ScopeKind kind) { Window()->Chooser()->setCurrentIndex(Window()->Chooser()->findData(int(kind))); }

    // Drags over the picture's rectangle r (its pixels at 1x).
    void Drag(const QRectF& r, Qt::KeyboardModifiers keys = {}) {
        QWidget* view = Window()->View();
        // The window may show the picture scaled or shifted, so both corners go through ViewPoint
        // before they are used as widget positions.
        const QPoint from = Window()->ViewPoint(r.topLeft()).toPoint(), to = Window()->ViewPoint(r.bottomRight()).toPoint();
        QTest::mousePress(view, Qt::LeftButton, keys, from);
        // A step between press and release makes this a drag and not a click. The modifier keys
        // are given with the press and the release.
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseRelease(view, Qt::LeftButton, keys, to);
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        // The animation is stopped and the resolution lowered to 10 before the photo is opened,
        // which keeps the 3D rebuilds behind these tests small.
        QVERIFY(HoldStill(app, 10));
        photo = dir->filePath("quarters.png");
        QVERIFY(SavePng(Quarters(), photo));
        program->Open(photo);
        f1->ScopesItem->trigger();
        QVERIFY(Window() && QTest::qWaitForWindowExposed(Window()));
    }

    void cleanup() { StopProgram(); }

    // One long sequence in which each step builds on the last: the region stays set until
    // WholePhoto, and Oklab stays chosen to the end. That is why the later calls of the tool
    // repeat the space option.
    void picturesAreTheToolsAndFollowTheStudy() {
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Scopes"));
        QCOMPARE(f1->ScopesItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        QCOMPARE(Window()->Chooser()->count(), ScopeKinds);
        for (int i = 0; i < ScopeKinds; ++i) {
            const auto kind = ScopeKind(Window()->Chooser()->itemData(i).toInt());
            Choose(kind);
            QVERIFY2(Window()->Picture() == CliPicture(QLatin1String(InfoOf(kind).id)), InfoOf(kind).id);
            if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty())
                Window()->grab().save(folder + "/scopes-" + InfoOf(kind).id + ".png");
        }
        // A region, and Oklab's plane in Oklab.
        Choose(ScopeKind::Vectorscope);
        app->study.SetRegion(Side::A, PhotoRegion{10, 0, 30, 60});
        QCOMPARE(Window()->Picture(), CliPicture("vectorscope", {"--region", "10,0,30,60"}));
        f1->SpaceOklabItem->trigger();
        QCOMPARE(Window()->Picture(), CliPicture("vectorscope", {"--region", "10,0,30,60", "--space", "oklab"}));
        // Hidden, it waits; shown, it catches up.
        Window()->hide();
        // With the window hidden, the change must leave the scopes out of date instead of
        // computing them unseen. Showing the window again is what brings them up to date.
        app->study.WholePhoto(Side::A);
        QVERIFY(!app->study.ScopesAreCurrent(Side::A));
        f1->ScopesItem->trigger();
        QVERIFY(app->study.ScopesAreCurrent(Side::A));
        QCOMPARE(Window()->Picture(), CliPicture("vectorscope", {"--space", "oklab"}));
        // Saved at twice the size, as the tool draws it.
        dialogs->nextSave = dir->filePath("saved.png");
        dialogs->nextSaveFilter = 1;
        Window()->SaveMenu()->actions().first()->trigger();
        QCOMPARE(QImage(dir->filePath("saved.png")).convertToFormat(QImage::Format_ARGB32),
                 CliPicture("vectorscope", {"--space", "oklab", "--double"}));
        // During a comparison B's colour shows in the second colour, A's stays.
        auto countOf = [&](QRgb colour) {
            const QImage picture = Window()->Picture();
            int n = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    n += picture.pixel(x, y) == colour;
            return n;
        };
        QCOMPARE(countOf(ScopeColourB), 0);
        const QString other = dir->filePath("b.png");
        QVERIFY(SavePng(Filled(80, 60, 0xFF3366CCu), other));
        dialogs->nextOpen = other;
        f1->CompareItem->trigger();
        QVERIFY(app->study.Comparing());
        QVERIFY(countOf(ScopeColourB) > 0);
        QVERIFY(countOf(0xFFE6E6E6u) > 0);
        if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty())
            Window()->grab().save(folder + "/scopes-compared.png");
    }

    void thePointerShowsWithoutRedrawing() {
        Choose(ScopeKind::Vectorscope);
        // A QImage's cache key changes when its pixels do, so an equal key later shows that the
        // pointer's mark is painted over the picture and not into it.
        const qint64 drawn = Window()->Picture().cacheKey();
        // Over a red pixel of the photo: the mark stands on red's bin.
        ImageViewer* viewer = f1->ImageViewer1;
        const QRect fitted = viewer->FittedRect();
        // 5.5 eightieths of the shown width is the middle of photo column 5, well inside the red
        // area of columns 0 to 19, however large the viewer is.
        f1->ImageViewer1MouseMove(fitted.x() + 5.5 * fitted.width() / 80, fitted.y() + fitted.height() / 2);
        QVERIFY(app->study.Pointed().has_value());
        QCOMPARE(app->study.Pointed()->colour, 0xFFFF0000u);
        const ScopeFrame frame = FrameOf(ScopeKind::Vectorscope, 256);
        // Red's bin is at a* 80, b* 67. The mark is a ring, so the sample is taken 6 pixels to the
        // right of the bin's centre, on its line.
        const QPointF ring = Window()->ViewPoint(frame.BinRect(0, 80, 67).center()) + QPointF(6, 0);
        auto markShown = [&] {
            const QImage shown = Window()->View()->grab().toImage();
            // Looks at 5 x 5 pixels around the spot, since rounding and smoothing can move the
            // line slightly. Yellow means high red and green with low blue.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QColor c = shown.pixelColor(ring.toPoint() + QPoint(dx, dy));
                    if (c.red() > 200 && c.green() > 180 && c.blue() < 100)
                        return true;
                }
            return false;
        };
        QVERIFY(markShown());
        QCOMPARE(Window()->Picture().cacheKey(), drawn);
        if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty())
            Window()->grab().save(folder + "/scopes-pointer.png");
        // Off the photo, no mark; nor for a pixel outside the region the scopes are of.
        emit viewer->MouseLeft();
        QVERIFY(!app->study.Pointed().has_value());
        QVERIFY(!markShown());
        // The region begins at column 20, so the red pixel at column 5 lies outside. The study
        // still reports it as pointed at, but the scope has no place for it.
        app->study.SetRegion(Side::A, PhotoRegion{20, 0, 60, 60});
        f1->ImageViewer1MouseMove(fitted.x() + 5.5 * fitted.width() / 80, fitted.y() + fitted.height() / 2);
        QCOMPARE(app->study.Pointed()->colour, 0xFFFF0000u);
        QVERIFY(!markShown());
    }

    void aRectangleMarksThePixelsOfItsBins() {
        Choose(ScopeKind::Vectorscope);
        // Red's bin (a* 80, b* 67) and nothing else: its 1200 pixels.
        const ScopeFrame frame = FrameOf(ScopeKind::Vectorscope, 256);
        // Three pixels of margin on each side make up for rounding between picture and widget
        // positions, without reaching another colour's bin.
        const QRectF red = frame.BinRect(0, 80, 67).adjusted(-3, -3, 3, 3);
        Drag(red);
        // Red fills 20 columns of 60 rows, 1200 pixels, but they are all one colour, so the set of
        // marks holds a single entry.
        QCOMPARE(app->study.A().Marked.total, 1200u);
        QVERIFY(app->study.A().Marks.Has(0xFFFF0000u));
        QCOMPARE(app->study.A().Marks.Count(), 1u);
        // The tool's mask of the same rectangle is the same pixels.
        const QString mask = dir->filePath("mask.png");
        QVERIFY(Cli({"mask", photo, "--kind", "vectorscope", "--within",
                     QStringLiteral("%1,%2,%3,%4").arg(red.x()).arg(red.y()).arg(red.width()).arg(red.height()), "-o", mask}));
        const QImage marked(mask);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                QCOMPARE(qGray(marked.pixel(x, y)) == 255, x < 20);
        // Shift adds white, in the greys' bin.
        Drag(frame.BinRect(0, 0, 0).adjusted(-3, -3, 3, 3), Qt::ShiftModifier);
        // White covers 30 columns by 30 rows, 900 pixels. Shift joins them to the red ones already
        // marked.
        QCOMPARE(app->study.A().Marked.total, 1200u + 900u);
        // The histogram takes the values the rectangle spans: 0 in some channel is every colour but white.
        Choose(ScopeKind::Histogram);
        const ScopeFrame histogram = FrameOf(ScopeKind::Histogram, 256);
        Drag(QRectF(histogram.plot.left(), histogram.plot.top() + 100, 3, 50));
        // The strip at the left edge spans value 0. Red, green and blue each have a channel at 0
        // while white has 255 in all three, so 4800 - 900 = 3900 remain. Without Shift the new
        // rectangle replaces the old marks; otherwise white would still be included.
        QCOMPARE(app->study.A().Marked.total, 4800u - 900u);
    }
};

// Provides main for this test program; the moc output follows because the class lives in a source
// file.
QTEST_MAIN(ScopesWindowTest)
#include "ScopesWindowTest.moc"
