#include <memory>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "Files.h"
#include "PhotoFiles.h"
#include "HandOver.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"

using namespace testsupport;

class HistoryWindowTest : public ProgramTest {
    Q_OBJECT

    TForm6* f6 = nullptr;

    QString Log() const { return dir->filePath("history.log"); }
    QString Photo(const QString& name) const { return dir->filePath("photos/" + name); }

    QByteArray LogBytes() const {
        QFile f(Log());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Starts the program with history.log holding bytes (or none).
    void Start(const QByteArray* bytes = nullptr) {
        if (bytes)
            QVERIFY(WriteFile(Log(), *bytes));
        program->Restart();
        app = program->app.get();
        f6 = app->Form6;
        app->Form1->show();
        QCoreApplication::processEvents();  // a start-up message, if any, comes now
    }

    void Open(const QString& path) { program->Open(path); }

    static ino_t Inode(const QString& path) {
        struct stat s {};
        return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
    }

    QString Status() const { return f6->Label1->text() + " | " + f6->Label2->text(); }

private slots:
    void init() {
        StartProgram();
        QVERIFY(SaveRedGreenBlue(dir->filePath("photos")));
    }

    void cleanup() { StopProgram(); }

    void anEmptyStart() {
        Start();
        QCOMPARE(f6->windowTitle(), QStringLiteral("History"));
        QCOMPARE(Status(), QStringLiteral("Items: 0 | "));
        for (QPushButton* b : {f6->Button3, f6->Button4, f6->Button5, f6->Button6})
            b->click();
        f6->ListBox1DblClick();
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(!QFile::exists(Log()));  // nothing written at start-up
    }

    void aStartWithAFileSelectsTheNewest() {
        const QByteArray bytes = (Photo("a.png") + "\r\n" + Photo("b.png") + "\r\n" + Photo("c.png")).toUtf8();
        Start(&bytes);
        QCOMPARE(f6->Entries(), (QStringList{Photo("a.png"), Photo("b.png"), Photo("c.png")}));
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 3"));
        QCOMPARE(LogBytes(), bytes);
    }

    void openAddsOnceAtTheEndAndSaves() {
        const QByteArray bytes = (Photo("a.png") + "\r\n" + Photo("b.png") + "\r\n" + Photo("a.png") + "\r\n").toUtf8();
        Start(&bytes);
        Open(Photo("a.png"));
        QCOMPARE(f6->Entries(), (QStringList{Photo("b.png"), Photo("a.png")}));
        QCOMPARE(Status(), QStringLiteral("Items: 2 | Current: 2"));
        QCOMPARE(LogBytes(), (Photo("b.png") + "\r\n" + Photo("a.png") + "\r\n").toUtf8());
        Open(Photo("A.png"));  // other letter case: another entry (which then fails to load)
        QCOMPARE(f6->Entries().size(), 3);
        QCOMPARE(dialogs->errors.size(), 1);
        dialogs->nextOpen.clear();
        app->Form1->MenuItem2->trigger();  // cancelled: nothing changes
        QCOMPARE(f6->Entries().size(), 3);
    }

    // One path a line: a name with a line break opens, stays out of the
    // history (list and file), and the status bar says why.
    void aNameWithALineBreakStaysOutOfTheHistory() {
        Start();
        Open(Photo("a.png"));
        const QByteArray before = LogBytes();
        const QString broken = Photo("new\nline.png");
        QVERIFY(QFile::copy(Photo("b.png"), broken));
        Open(broken);
        QCOMPARE(app->study.A().Path, broken);
        QVERIFY(app->study.SceneReady());
        QVERIFY(dialogs->errors.isEmpty());
        QCOMPARE(f6->Entries(), QStringList{Photo("a.png")});
        QCOMPARE(LogBytes(), before);
        QVERIFY(app->Form1->NoticeLabel->isVisible());
        QVERIFY2(app->Form1->NoticeLabel->text().contains(QStringLiteral("line break")),
                 qPrintable(app->Form1->NoticeLabel->text()));
    }

    // A photo handed over by kelvaro-open opens as File > Open opens one: its
    // folder the list, the history's newest entry; read once. One that
    // cannot be opened is the usual error, and the program goes on.
    void aPhotoHandedOverByTheLauncher() {
        Start();
        QVERIFY(qputenv(HandOverVariable, QFile::encodeName(Photo("b.png"))));
        app->OpenHandedOver();
        QVERIFY(qEnvironmentVariableIsEmpty(HandOverVariable));
        QCOMPARE(app->study.A().Path, Photo("b.png"));
        QVERIFY(app->study.SceneReady());
        QCOMPARE(app->Form1->Memo1, (QStringList{Photo("a.png"), Photo("b.png"), Photo("c.png")}));
        QCOMPARE(app->State.CurrentIndex, 1);
        QCOMPARE(f6->Entries(), (QStringList{Photo("b.png")}));
        QCOMPARE(LogBytes(), (Photo("b.png") + "\r\n").toUtf8());
        app->OpenHandedOver();  // nothing more
        QCOMPARE(f6->Entries().size(), 1);
        QVERIFY(dialogs->errors.isEmpty());

        QVERIFY(qputenv(HandOverVariable, QFile::encodeName(Photo("missing.png"))));
        app->OpenHandedOver();
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY(dialogs->errors.first().contains(QStringLiteral("missing.png")));
        QVERIFY(app->Form1->isVisible());
        QCOMPARE(app->study.A().Path, Photo("b.png"));
    }

    // The name handed over travels as its bytes, UTF-8 or not, into the
    // loader and the history; a relative one is made absolute first.
    void aHandedOverNameKeepsItsBytes() {
        Start();
        const QByteArray latin1 = QFile::encodeName(dir->filePath("photos")) + "/caf\xE9.png";
        QFile source(Photo("a.png"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray png = source.readAll();
        // Qt's files take names as UTF-8: this one is written by its bytes.
        FILE* f = std::fopen(latin1.constData(), "wb");
        QVERIFY(f && std::fwrite(png.constData(), 1, std::size_t(png.size()), f) == std::size_t(png.size()));
        std::fclose(f);
        QVERIFY(qputenv(HandOverVariable, latin1));
        app->OpenHandedOver();
        QVERIFY2(dialogs->errors.isEmpty(), qPrintable(dialogs->errors.value(0)));
        QCOMPARE(PathBytes(app->study.A().Path), latin1);
        QVERIFY(app->study.SceneReady());
        QCOMPARE(LogBytes(), latin1 + "\r\n");

        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir->filePath("photos")));
        QVERIFY(qputenv(HandOverVariable, "b.png"));
        app->OpenHandedOver();
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(app->study.A().Path, Photo("b.png"));
        QCOMPARE(f6->Entries().last(), Photo("b.png"));
        ::unlink(latin1.constData());
    }

    void openingAnEntryNeitherMovesNorWrites() {
        const QByteArray bytes =
            QByteArray("\xEF\xBB\xBF") + (Photo("a.png") + "\r\n" + Photo("b.png") + "\r\n" + Photo("c.png") + "\r\n").toUtf8();
        Start(&bytes);
        f6->Button3->click();  // First
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("a.png"));
        QCOMPARE(app->Form1->ImageViewer1->Bitmap().pixel(0, 0), 0xFFFF0000u);
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 1"));
        f6->Button3->click();  // First on the first: nothing at all
        f6->Button6->click();  // Previous on the first: nothing
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("a.png"));
        f6->Button5->click();  // Next
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("b.png"));
        f6->Button4->click();  // Last
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("c.png"));
        f6->Button5->click();  // Next on the last: nothing
        f6->ListBox1->setCurrentIndex(f6->ListBox1->model()->index(0, 0));
        f6->show();
        QVERIFY(QTest::qWaitForWindowExposed(f6));
        const QRect first = f6->ListBox1->visualRect(f6->ListBox1->model()->index(0, 0));
        QTest::mouseDClick(f6->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("a.png"));
        QCOMPARE(f6->Entries(), (QStringList{Photo("a.png"), Photo("b.png"), Photo("c.png")}));
        QCOMPARE(LogBytes(), bytes);  // never written
        QVERIFY(dialogs->errors.isEmpty());
    }

    // While the list has entries exactly one is selected, whatever is clicked,
    // and "Current:" always names it.
    void oneEntryStaysSelected() {
        const QByteArray bytes = (Photo("a.png") + "\r\n" + Photo("b.png") + "\r\n" + Photo("c.png") + "\r\n").toUtf8();
        Start(&bytes);
        f6->show();
        QVERIFY(QTest::qWaitForWindowExposed(f6));
        QWidget* list = f6->ListBox1->viewport();
        const QRect second = f6->ListBox1->visualRect(f6->ListBox1->model()->index(1, 0));
        QTest::mouseClick(list, Qt::LeftButton, {}, second.center());
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 2"));
        const QPoint blank(second.center().x(), list->height() - 5);
        QVERIFY(!f6->ListBox1->indexAt(blank).isValid());
        QTest::mouseClick(list, Qt::LeftButton, {}, blank);
        QCOMPARE(f6->ListBox1->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 2"));
        QTest::mouseDClick(list, Qt::LeftButton, {}, blank);
        QVERIFY(dialogs->messages.isEmpty());
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("b.png"));
        f6->Button5->click();  // Next
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("c.png"));
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 3"));
        // Ctrl+click on the selected entry keeps it; keys move the selection and the status with it.
        const QRect third = f6->ListBox1->visualRect(f6->ListBox1->model()->index(2, 0));
        QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, third.center());
        QCOMPARE(f6->ListBox1->selectionModel()->selectedRows().size(), 1);
        f6->ListBox1->setFocus();
        QTest::keyClick(f6->ListBox1, Qt::Key_Home);
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 1"));
        QTest::keyClick(f6->ListBox1, Qt::Key_Down);
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 2"));
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("c.png"));  // selecting opens nothing
    }

    void aVanishedFileIsNotFound() {
        const QByteArray bytes = (Photo("a.png") + "\r\n" + Photo("b.png") + "\r\n").toUtf8();
        Start(&bytes);
        QVERIFY(QFile::remove(Photo("a.png")));
        f6->Button3->click();
        QCOMPARE(dialogs->messages, QStringList{QStringLiteral("File not found!")});
        QCOMPARE(f6->Entries().size(), 2);
        QVERIFY(!app->study.SceneReady());
    }

    void removeAbsentAndClear() {
        QVERIFY(QDir().mkpath(Photo("folder.png")));
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + (Photo("a.png") + "\r\n\r\n" + Photo("gone.png") + "\r\n" +
                                                             Photo("folder.png") + "\r\n" + Photo("c.png") + "\r\n")
                                                                .toUtf8();
        Start(&bytes);
        f6->Button1->click();
        QCOMPARE(f6->Entries(), (QStringList{Photo("a.png"), Photo("c.png")}));
        QCOMPARE(f6->Label1->text(), QStringLiteral("Items: 2"));
        QCOMPARE(LogBytes(), QByteArray("\xEF\xBB\xBF") + (Photo("a.png") + "\r\n" + Photo("c.png") + "\r\n").toUtf8());
        f6->Button2->click();
        QCOMPARE(Status(), QStringLiteral("Items: 0 | "));
        QCOMPARE(LogBytes(), QByteArray("\xEF\xBB\xBF"));
    }

    void anUnreadableHistoryIsNeverOverwritten() {
        // A history.log whose reading fails with an input/output error.
        QVERIFY(QFile::link("/proc/self/mem", Log()));
        Start();
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors[0].contains(Log()), qPrintable(dialogs->errors[0]));
        QCOMPARE(Status(), QStringLiteral("Items: 0 | "));
        Open(Photo("a.png"));
        QVERIFY(app->study.SceneReady());
        QCOMPARE(f6->Entries(), QStringList{Photo("a.png")});
        QVERIFY(QFileInfo(Log()).isSymLink());  // left as it was
        QCOMPARE(dialogs->errors.size(), 1);  // said once
    }

    // Installed where the user cannot write, or on a read-only medium: the
    // history lives in the user's own data folder; a writable history.log in
    // a read-only folder is rewritten in place.
    void historyWhereTheProgramFolderCannotBeWritten_data() {
        QTest::addColumn<bool>("ownFileExists");
        QTest::addColumn<bool>("ownFileWritable");
        QTest::newRow("no history.log") << false << false;
        QTest::newRow("writable history.log") << true << true;
        QTest::newRow("read-only history.log") << true << false;
    }

    void historyWhereTheProgramFolderCannotBeWritten() {
        QFETCH(bool, ownFileExists);
        QFETCH(bool, ownFileWritable);
        const QString folder = dir->path();
        const QString userLog = dir->filePath("user-data/history.log");
        program->configure = [=, this](AppContext& context) {
            context.CanWrite = [=, this](const QString& path) { return path != folder && (path != Log() || ownFileWritable); };
        };
        const QByteArray old = QByteArray("\xEF\xBB\xBF") + (Photo("a.png") + "\r\n").toUtf8();
        if (ownFileExists)
            Start(&old);
        else
            Start();
        const ino_t before = Inode(Log());
        Open(Photo("b.png"));
        QVERIFY(dialogs->errors.isEmpty());
        const QByteArray expected =
            ownFileExists ? old + (Photo("b.png") + "\r\n").toUtf8() : (Photo("b.png") + "\r\n").toUtf8();
        if (ownFileWritable) {
            QCOMPARE(f6->HistoryPath(), Log());
            QCOMPARE(LogBytes(), expected);
            QCOMPARE(Inode(Log()), before);  // the same file, not a new one renamed over it
            QVERIFY(!QFile::exists(userLog));
        } else {
            QCOMPARE(f6->HistoryPath(), userLog);
            QFile user(userLog);
            QVERIFY(user.open(QIODevice::ReadOnly));
            QCOMPARE(user.readAll(), expected);  // carried over, encoding and mark kept
            QCOMPARE(LogBytes(), ownFileExists ? old : QByteArray("<none>"));  // the program's own untouched
        }
        Start();  // the next run reads it back from where it was written
        QCOMPARE(f6->Entries().last(), Photo("b.png"));
        QCOMPARE(f6->Entries().size(), ownFileExists ? 2 : 1);
    }

    // Two running copies on one history: neither drops what the other wrote,
    // and each list shows the file after its own save.
    void twoCopiesShareOneHistory() {
        Start();
        RecordingDialogs otherDialogs;
        AppContext other(otherDialogs);
        other.ProgramPath = dir->filePath("kelvaro");
        other.DataDir = dir->filePath("user-data");
        other.CreateForms();
        auto openInOther = [&](const QString& path) {
            otherDialogs.nextOpen = path;
            other.Form1->MenuItem2->trigger();
        };
        Open(Photo("a.png"));
        openInOther(Photo("b.png"));
        Open(Photo("c.png"));
        openInOther(Photo("a.png"));
        const QStringList all{Photo("b.png"), Photo("c.png"), Photo("a.png")};
        QCOMPARE(LogBytes(), (all.join("\r\n") + "\r\n").toUtf8());
        QCOMPARE(other.Form6->Entries(), all);
        QCOMPARE(other.Form6->Label2->text(), QStringLiteral("Current: 3"));
        QCOMPARE(f6->Entries(), (QStringList{Photo("a.png"), Photo("b.png"), Photo("c.png")}));
        f6->Button1->click();  // Remove absent files: a save too, and so the list follows the file
        QCOMPARE(f6->Entries(), all);
        QVERIFY(dialogs->errors.isEmpty() && otherDialogs.errors.isEmpty());
    }

    // history.log deleted or emptied by another program while Kelvaro runs:
    // the next File > Open gives the whole list back, in the window and in
    // the file, with the new entry; and no lock file is left beside it.
    void aDeletedHistoryComesBackWhole() {
        Start();
        Open(Photo("a.png"));
        Open(Photo("b.png"));
        QVERIFY(QFile::remove(Log()));
        Open(Photo("c.png"));
        const QStringList all{Photo("a.png"), Photo("b.png"), Photo("c.png")};
        QCOMPARE(f6->Entries(), all);
        QCOMPARE(LogBytes(), (all.join("\r\n") + "\r\n").toUtf8());
        QVERIFY(WriteFile(Log(), QByteArray()));
        Open(Photo("a.png"));
        const QStringList moved{Photo("b.png"), Photo("c.png"), Photo("a.png")};
        QCOMPARE(f6->Entries(), moved);
        QCOMPARE(LogBytes(), (moved.join("\r\n") + "\r\n").toUtf8());
        QCOMPARE(Status(), QStringLiteral("Items: 3 | Current: 3"));
        QVERIFY(!QFile::exists(Log() + ".lock"));
        QVERIFY(dialogs->errors.isEmpty());
    }

    // A path whose bytes are not UTF-8 (a Latin-1 name) opens its file and is
    // written back byte for byte.
    void foreignBytesOpenAndStay() {
        const QByteArray latin1 = QFile::encodeName(dir->filePath("photos")) + "/caf\xE9.png";
        const QByteArray png = photofiles::Encode(Filled(3, 3, 0xFF00FF00u), "png");
        FILE* f = std::fopen(latin1.constData(), "wb");
        QVERIFY(f);
        QCOMPARE(std::fwrite(png.constData(), 1, std::size_t(png.size()), f), std::size_t(png.size()));
        std::fclose(f);
        const QByteArray bytes = latin1 + "\r\n" + Photo("a.png").toUtf8() + "\r\n";
        Start(&bytes);
        f6->Button3->click();  // First: the Latin-1 entry
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(app->study.SceneReady());
        QCOMPARE(app->Form1->ImageViewer1->Bitmap().pixel(0, 0), 0xFF00FF00u);
        QCOMPARE(app->Form1->Label2->text(), QStringLiteral("File 4 from 4"));  // found in its folder's list, after c.png
        Open(Photo("b.png"));
        QCOMPARE(LogBytes(), bytes + Photo("b.png").toUtf8() + "\r\n");
        f6->Button1->click();  // its file is there: it stays
        QCOMPARE(LogBytes(), bytes + Photo("b.png").toUtf8() + "\r\n");
        QCOMPARE(::unlink(latin1.constData()), 0);  // Qt could not name it to clean up
    }

    void aFailedSaveStillLoadsThePhoto() {
        QVERIFY(QDir().mkpath(Log()));  // history.log is a folder: it counts as absent
        Start();
        QVERIFY(dialogs->errors.isEmpty());
        Open(Photo("b.png"));
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors[0].contains(Log()), qPrintable(dialogs->errors[0]));
        QVERIFY(app->study.SceneReady());
        QCOMPARE(app->Form1->OpenDialog1.FileName, Photo("b.png"));
        QCOMPARE(f6->Entries(), QStringList{Photo("b.png")});
        QVERIFY(QFileInfo(Log()).isDir());
        f6->Button2->click();  // a failed save from the window's own buttons is shown too
        QCOMPARE(dialogs->errors.size(), 2);
    }
};

QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
