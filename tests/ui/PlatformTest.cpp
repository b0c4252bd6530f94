/*
 * Checks the timer, track bar, dialogs and exception guard one by one, without starting the whole
 * program. Timer tests let real time pass and then read tick counts or the time remaining, so
 * their limits leave slack for a slow machine. A modal dialog blocks its caller, so those tests
 * first queue a single-shot timer that fires inside the dialog's own event loop, copies what is
 * shown into locals and closes the dialog. The checks on those copies come after the blocking call
 * returns.
 */
#include <stdexcept>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QSlider>
#include <QFileDialog>
#include <QTest>

#include "Error.h"
#include "TestSupport.h"
#include "platform/Application.h"
#include "FolderImages.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Timer.h"
#include "platform/TrackBar.h"

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    // Enabled and ticking are separate states: with interval 0 the timer stays enabled but does
    // not run, so a later real interval starts it without another SetEnabled(true).
    void timerWithIntervalZeroNeverFires() {
        Timer timer(nullptr, 0, true);
        QSignalSpy ticks(&timer, &Timer::Tick);
        QTest::qWait(100);
        QCOMPARE(ticks.count(), 0);
        QVERIFY(timer.Enabled());
        QVERIFY(!timer.IsTicking());
        timer.SetInterval(10);  // a real interval makes it fire
        QTRY_VERIFY(ticks.count() > 0);
        timer.SetInterval(0);
        // Lets a tick already under way arrive before the count is taken; the 60 ms that follow
        // would hold about six ticks at the old 10 ms interval.
        QTest::qWait(20);
        const int seen = ticks.count();
        QTest::qWait(60);
        QCOMPARE(ticks.count(), seen);
    }

    void enablingAnEnabledTimerDoesNotRestartIt() {
        Timer timer(nullptr, 1000, true);
        // After 250 of 1000 ms about 750 remain. A restart would put that back near 1000, so the
        // limit of 850 tells the two apart with some 100 ms to spare.
        QTest::qWait(250);
        timer.SetEnabled(true);
        QVERIFY2(timer.RemainingTime() < 850, qPrintable(QString::number(timer.RemainingTime())));
        timer.SetInterval(1000);  // the same interval changes nothing either
        QVERIFY(timer.RemainingTime() < 850);
        timer.SetInterval(2000);  // another interval restarts it
        QVERIFY(timer.RemainingTime() > 1500);
        timer.SetEnabled(false);
        QVERIFY(!timer.IsTicking());
        Timer off(nullptr, 50, false);
        QSignalSpy ticks(&off, &Timer::Tick);
        QTest::qWait(120);
        QCOMPARE(ticks.count(), 0);
    }

    void trackBarChangesOncePerRealChange() {
        TrackBar bar;
        bar.setMin(10);
        bar.setMax(100);
        bar.setValue(50);
        // Attached after the range and first value are set, so those changes are not counted.
        QSignalSpy changes(&bar, &TrackBar::Change);
        bar.setValue(50);
        QCOMPARE(changes.count(), 0);
        // A fraction shows that the value is not rounded to a whole number on its way through the
        // bar.
        bar.setValue(37.9);
        QCOMPARE(changes.count(), 1);  // synchronous
        QCOMPARE(bar.Value(), 37.9);
        bar.setValue(37.9);
        QCOMPARE(changes.count(), 1);
        bar.setValue(1000);  // clamped to the maximum
        QCOMPARE(bar.Value(), 100.0);
        QCOMPARE(changes.count(), 2);
        bar.setValue(500);  // clamps to the value it already has
        QCOMPARE(changes.count(), 2);
        bar.setMax(80);  // a narrower range pulls the value in
        QCOMPARE(bar.Value(), 80.0);
        QCOMPARE(changes.count(), 3);
        bar.setMax(400);  // a wider one leaves it
        QCOMPARE(bar.Value(), 80.0);
        QCOMPARE(changes.count(), 3);
    }

    void trackBarFollowsTheUserAndClicksEvenWithoutChange() {
        TrackBar bar;
        bar.setMin(0);
        bar.setMax(20);
        bar.setValue(3);
        bar.resize(200, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy changes(&bar, &TrackBar::Change);
        QSignalSpy clicks(&bar, &TrackBar::Click);
        // Moves the inner slider rather than calling the bar's setValue, so the change has to
        // travel from slider to bar. The slider's maximum must come out as the bar's own maximum,
        // 20.
        bar.slider()->setValue(bar.slider()->maximum());  // as a drag to the end would
        QCOMPARE(changes.count(), 1);
        QCOMPARE(bar.Value(), 20.0);
        QTest::mouseClick(bar.slider(), Qt::LeftButton, {}, bar.slider()->rect().center());
        QCOMPARE(clicks.count(), 1);
    }

    // Qt's file dialog saves its state in a settings file when it closes;
    // the program persists nothing but history.log. It offers every file at
    // first, and the photos and each format family a choice away.
    void theOpenDialogWritesNoSettings() {
        QTemporaryDir config;
        // Before anything of this process has asked Qt for a settings file.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        KeepNoSettings();
        QStringList filters;
        QString chosenFilter;
        QTimer::singleShot(300, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filters = dialog->nameFilters();
                chosenFilter = dialog->selectedNameFilter();
                // Rejecting is what makes OpenFile return false below.
                dialog->reject();
            }
        });
        QtDialogs dialogs;
        QString name = config.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(!dialogs.OpenFile(nullptr, name));
        QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Built only to learn where Qt would keep its own user settings; this also catches a file
        // written outside the temporary directory, which the listing above would miss.
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        QVERIFY2(!QFileInfo(settings.fileName()).isFile(), qPrintable(settings.fileName()));
        QCOMPARE(filters, PhotoFileFilters());
        QCOMPARE(chosenFilter, AllFilesFilter);
    }

    // The fixed background takes a grey, chosen on a grey scale with the
    // grey shown beside it; cancelled, nothing changes.
    void theBackgroundGreyIsChosenAsAGrey() {
        QtDialogs dialogs;
        QColor shown;
        QTimer::singleShot(300, [&] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            QSpinBox* number = chooser->findChild<QSpinBox*>();
            // The box starts from the level passed in, 128.
            QCOMPARE(number->value(), 128);
            QCOMPARE(number->maximum(), 255);
            number->setValue(37);
            // Read before accept(), while the chooser is still open; a level of 37 must preview as
            // the colour 37, 37, 37.
            shown = chooser->findChild<QLabel*>(QStringLiteral("GreyPreview"))->palette().color(QPalette::Window);
            chooser->accept();
        });
        int level = 128;
        QVERIFY(dialogs.ChooseGrey(nullptr, level));
        QCOMPARE(level, 37);
        QCOMPARE(shown, QColor(37, 37, 37));
        // The second round cancels, so the level must keep the 37 accepted in the first.
        QTimer::singleShot(300, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
        QVERIFY(!dialogs.ChooseGrey(nullptr, level));
        QCOMPARE(level, 37);
    }

    // A name far wider than the screen loses its middle in the box, which
    // stays on the screen; the whole text is a click away.
    void aLongNameFitsTheBox() {
        QtDialogs dialogs;
        const QString name = QStringLiteral("/photos/") + QString(100000, QLatin1Char('a')) + QStringLiteral("/end.jpg");
        const QString text = QStringLiteral("Cannot load \"%1\": the file is truncated.").arg(name);
        QString shown, details;
        QRect box;
        QTimer::singleShot(300, [&] {
            if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = message->text();
                details = message->detailedText();
                // The frame counts towards the width compared with the screen, and it has to be
                // measured while the box is still up.
                box = message->frameGeometry();
                message->accept();
            }
        });
        dialogs.ShowError(nullptr, text);
        // Both ends of the message must survive around the ellipsis (U+2026): the start of the
        // path, and the file name with the reason after it.
        QVERIFY2(shown.startsWith(QStringLiteral("Cannot load \"/photos/aaa")) && shown.contains(QChar(0x2026)) &&
                     shown.endsWith(QStringLiteral("/end.jpg\": the file is truncated.")),
                 qPrintable(shown.left(200)));
        QCOMPARE(details, text);
        QVERIFY2(box.width() <= QGuiApplication::primaryScreen()->availableGeometry().width(),
                 qPrintable(QString::number(box.width())));
    }

    void guardShowsWhatAHandlerThrows() {
        // Collects error texts in a list instead of opening boxes, so nothing blocks here.
        RecordingDialogs dialogs;
        bool after = false;
        RunGuarded(dialogs, nullptr, [] { throw KelvaroError(QStringLiteral("Cannot load \"a.jpg\"")); });
        RunGuarded(dialogs, nullptr, [] { throw std::runtime_error("plain"); });
        // Not an exception object, so it carries no message; the test asks only that some text is
        // shown.
        RunGuarded(dialogs, nullptr, [] { throw 42; });
        // A handler that does not throw runs normally after three failures and adds no error, so
        // the count stays at 3.
        RunGuarded(dialogs, nullptr, [&] { after = true; });
        QCOMPARE(dialogs.errors.size(), 3);
        QCOMPARE(dialogs.errors[0], QStringLiteral("Cannot load \"a.jpg\""));
        QCOMPARE(dialogs.errors[1], QStringLiteral("plain"));
        QVERIFY(!dialogs.errors[2].isEmpty());
        QVERIFY(after);
    }
};

// Supplies main() with a QApplication, which the widgets and timers need. The moc include has to
// follow, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PlatformTest)
#include "PlatformTest.moc"
