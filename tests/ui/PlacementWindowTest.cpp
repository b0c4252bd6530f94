#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "AppContext.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"
#include "cells/CellsWindow.h"
#include "platform/TitleBar.h"
#include "platform/Timer.h"

using namespace testsupport;

// Where windows first open under a real window manager, which frames them
// only after they are shown: wholly on the screen, their frames counted.
class PlacementWindowTest : public ProgramTest {
    Q_OBJECT

    QProcess manager;

    static bool Framed(const QWidget* w) {
        return w->isVisible() && X11Property(const_cast<QWidget*>(w), "_NET_FRAME_EXTENTS").size() == 4 &&
               w->frameGeometry() != w->geometry();
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window manager is X11's");
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || !X11Property(nullptr, "_NET_SUPPORTING_WM_CHECK").empty())
            QSKIP("no window manager of our own to ask");
        manager.start(openbox, {QStringLiteral("--sm-disable")});
        QVERIFY(manager.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!X11Property(nullptr, "_NET_SUPPORTING_WM_CHECK").empty(), 20000);
    }

    void cleanupTestCase() {
        manager.terminate();
        manager.waitForFinished(20000);
    }

    void init() { StartProgram(); }
    void cleanup() { StopProgram(); }

    // The main and 3D windows side by side at the top, as they first open
    // on a screen of 1920 x 1200: History (asked to open in the bottom right
    // corner) and Cells open with their frames, title bar and all, on the
    // screen.
    void toolWindowsOpenWhollyOnTheScreen() {
        TForm1* f1 = app->Form1;
        app->Form4->Timer1->SetEnabled(false);
        f1->show();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(f1), 20000);
        const QRect area = f1->screen()->availableGeometry();
        QVERIFY(SavePng(Quarters(), dir->filePath("photo.png")));
        program->Open(dir->filePath("photo.png"));
        QVERIFY(app->study.SceneReady());
        QTRY_VERIFY_WITH_TIMEOUT(Framed(app->Form4), 20000);
        // As they first open on a screen of this size: side by side at the top.
        f1->move(area.topLeft() + QPoint(2, 40));
        app->Form4->move(area.topLeft() + QPoint(732, 40));
        QTRY_COMPARE(f1->frameGeometry().topLeft(), area.topLeft() + QPoint(2, 40));
        // Where a window manager that opens windows at the pointer would ask History to go.
        app->Form6->move(area.bottomRight() - QPoint(100, 100));
        f1->MenuItem64->trigger();  // File > History
        f1->CellsItem->trigger();  // View > Cells
        for (QWidget* window : {static_cast<QWidget*>(app->Form6), static_cast<QWidget*>(f1->CellsView)}) {
            QVERIFY(window);
            QTRY_VERIFY_WITH_TIMEOUT(Framed(window), 20000);
            QTRY_VERIFY2_WITH_TIMEOUT(area.contains(window->frameGeometry()),
                                      qPrintable(window->objectName() + QStringLiteral(": %1,%2 %3x%4 on %5x%6")
                                                                            .arg(window->frameGeometry().x())
                                                                            .arg(window->frameGeometry().y())
                                                                            .arg(window->frameGeometry().width())
                                                                            .arg(window->frameGeometry().height())
                                                                            .arg(area.width())
                                                                            .arg(area.height())),
                                      5000);
        }
    }
};

QTEST_MAIN(PlacementWindowTest)
#include "PlacementWindowTest.moc"
