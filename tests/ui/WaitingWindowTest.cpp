#include <atomic>
#include <chrono>
#include <thread>

#include <QDeadlineTimer>
#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include "AppContext.h"
#include "HandOver.h"
#include "Progress.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"
#include "platform/Timer.h"
#include "platform/WorkNotice.h"

using namespace testsupport;
using namespace std::chrono_literals;

// A photo that keeps the windows waiting says so: whichever way it is
// opened, the display shows the wait notice while it loads. Each load is
// held before its photo is decoded until the display shows the notice, so
// the test waits for what it needs and not for a machine's speed.
class WaitingWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    // The left end of a load's notice ("Openi..."), and of the menu bar, as
    // the display shows them.
    QImage notice, menu;
    std::atomic<bool> seen{false}, waitCursor{false};

    QString Photo(const QString& name) const { return dir->filePath("photos/" + name); }

    void HoldEachDecode() {
        seen = false;
        waitCursor = false;
        app->Decoding = [this](const QString&) {
            const QDeadlineTimer deadline(60000);
            while (!deadline.hasExpired()) {
                const QImage screen = GrabScreen();
                if (FindIn(screen, notice).x() >= 0 && FindIn(screen, menu).x() >= 0) {
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
                    seen = true;
                    SaveScreenshot(screen, QStringLiteral("waiting"));
                    return;
                }
                std::this_thread::sleep_for(50ms);
            }
        };
    }

private slots:
    void initTestCase() {
        // Whether a window is active changes nothing drawn: the pictures
        // looked for are the same in every window.
        QPalette palette = QApplication::palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setColor(QPalette::Inactive, QPalette::ColorRole(role),
                             palette.color(QPalette::Active, QPalette::ColorRole(role)));
        QApplication::setPalette(palette);
    }

    void init() {
        StartProgram();
        QVERIFY(SaveRedGreenBlue(dir->filePath("photos")));
        f1 = app->Form1;
        app->Form4->Timer1->SetEnabled(false);
        f1->show();
        QVERIFY(QTest::qWaitForWindowExposed(f1));
        program->Open(Photo("a.png"));
        QVERIFY(app->study.SceneReady());
        QVERIFY(QTest::qWaitForWindowExposed(app->Form4));
        // Not over the main window's status bar, where the notice is looked for.
        app->Form4->move(f1->frameGeometry().right() + 100, 0);
        QTRY_VERIFY(!app->Form4->frameGeometry().intersects(f1->frameGeometry()));
        // The notice painted by itself, at once, for its picture on the display.
        const QRect bar(f1->StatusBar1->mapToGlobal(QPoint(0, 0)), QSize(45, f1->StatusBar1->height()));
        QVERIFY2(!app->Form4->frameGeometry().intersects(bar), "the 3D window covers the main window's status bar");
        {
            WorkNotice::SetDelay(0ms);
            const WorkNotice told({f1->StatusBar1}, QStringLiteral("Opening x"));
            ReportProgress(-1);
            WorkNotice::SetDelay(500ms);
            notice = GrabScreen().copy(bar);
        }
        // The menu bar as the window paints it, once the display shows it so.
        menu = f1->MainMenu1->grab(QRect(0, 0, 120, f1->MainMenu1->height())).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!notice.isNull() && !menu.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(FindIn(GrabScreen(), menu).x() >= 0, 20000);
        QTRY_VERIFY(FindIn(GrabScreen(), notice).x() < 0);
    }

    void cleanup() {
        WorkNotice::SetDelay(500ms);
        StopProgram();
    }

    void everyRoadToALoadTellsOfIt_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("photo");
        for (const char* road : {"File > Open", "Next (F6)", "slide show", "history", "drop", "Open with", "start-up"})
            QTest::newRow(road) << QString::fromLatin1(road)
                                << QString::fromLatin1(QByteArray(road) == "Next (F6)" || QByteArray(road) == "drop"
                                                           ? "b.png"
                                                           : QByteArray(road) == "history" ? "a.png" : "c.png");
    }

    void everyRoadToALoadTellsOfIt() {
        QFETCH(QString, road);
        QFETCH(QString, photo);
        HoldEachDecode();
        if (road == "File > Open") {
            program->Open(Photo("c.png"));
        } else if (road == "Next (F6)") {
            f1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f1));
            QTest::keyClick(f1, Qt::Key_F6);
        } else if (road == "slide show") {
            f1->MenuItem35->trigger();  // Start: from a.png, the step shows b.png; then c.png
            f1->Timer2Timer();
            QVERIFY(seen);
            HoldEachDecode();
            f1->Timer2Timer();
            f1->Timer2->SetEnabled(false);
        } else if (road == "history") {
            app->Form6->ListBox1DblClick();
        } else if (road == "drop") {
            QVERIFY(Drop(f1, {QUrl::fromLocalFile(Photo("b.png"))}));
        } else if (road == "Open with") {
            QVERIFY(qputenv(HandOverVariable, QFile::encodeName(Photo("c.png"))));
            app->OpenHandedOver();
        } else {
            // A new start with the photo handed over: before its window has
            // ever been drawn.
            program->Restart();
            app = program->app.get();
            f1 = app->Form1;
            HoldEachDecode();
            QVERIFY(qputenv(HandOverVariable, QFile::encodeName(Photo("c.png"))));
            f1->show();
            app->OpenHandedOver();
        }
        QVERIFY2(seen, qPrintable(road + ": the window and its notice were not shown while the photo loaded"));
        QVERIFY2(waitCursor, qPrintable(road + ": no wait cursor while the photo loaded"));
        QCOMPARE(app->study.A().Path, Photo(photo));
        QVERIFY(app->study.SceneReady());
    }
};

QTEST_MAIN(WaitingWindowTest)
#include "WaitingWindowTest.moc"
