#pragma once
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

#include <QObject>
#include <QTemporaryDir>

#include "AppContext.h"
#include "platform/Dialogs.h"

class TForm4;

// Answers the program's dialogs without a person and remembers what was shown.
class RecordingDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget*, const QString& text) override {
        messages.append(text);
        if (whileMessageShown)
            whileMessageShown();
    }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    bool OpenFile(QWidget*, QString& fileName) override {
        ++openCalls;
        if (nextOpen.isEmpty())
            return false;
        fileName = nextOpen;
        return true;
    }

    void ShellOpen(const QString& target) override { opened.append(target); }
    bool SaveFile(QWidget*, const QString&, const QStringList& filters, const QString&, QString& fileName,
                  int& filter) override {
        saveFilters = filters;
        saveSuggested = fileName;
        if (nextSave.isEmpty())
            return false;
        fileName = nextSave;
        filter = nextSaveFilter;
        return true;
    }
    bool OpenProfile(QWidget*, QString& fileName) override {
        if (nextProfile.isEmpty())
            return false;
        fileName = nextProfile;
        return true;
    }
    bool Confirm(QWidget*, const QString& text) override {
        questions.append(text);
        return nextConfirm;
    }
    bool ChooseColour(QWidget*, const QString&, std::uint32_t& colour) override {
        if (nextColour == 0)
            return false;
        colour = nextColour;
        return true;
    }
    bool ChooseGrey(QWidget*, int& level) override {
        if (nextGrey < 0)
            return false;
        level = nextGrey;
        return true;
    }

    QStringList messages;
    QStringList opened;
    QStringList errors;
    QString nextOpen;  // empty: the user cancels
    QString nextSave;  // empty: the user cancels
    QString nextProfile;  // empty: the user cancels
    int nextSaveFilter = 0;
    QStringList saveFilters;
    QString saveSuggested;  // the name the save dialog started with
    int nextGrey = -1;  // below 0: the user cancels
    std::uint32_t nextColour = 0;  // 0: the user cancels
    QStringList questions;
    bool nextConfirm = false;  // the answer to a question: No
    // Runs while a message box is open, as timers do.
    std::function<void()> whileMessageShown;
    int openCalls = 0;
};

namespace testsupport {
bool WriteFile(const QString& path, const QByteArray& bytes);
bool SavePng(const QImage& image, const QString& path);
// A picture of one colour.
QImage Filled(int width, int height, quint32 argb);
// A folder of three small photos of one colour each: a.png red, b.png green, c.png blue.
bool SaveRedGreenBlue(const QString& folder);
// 80 x 60 pixels of four flat colours in parts of different sizes: red 1200
// pixels (the left 20 columns), green 1800 (the next 30), blue 900 (the top
// right quarter) and white 900.
QImage Quarters();

// Where a pinhole camera at Z = -400 looking along +Z, Y down, 45 degrees
// draws a point of the unturned cube, in the 3D view's pixels.
QPoint Projected(const TForm4* f4, double x, double y, double z);
// The corner of the unturned cube where a colour of pure channels sits.
QPoint CornerOf(const TForm4* f4, quint32 colour);
// The windows held still for a test: the 3D view's animation stopped, the
// grid at resolution and the shapes at scale for the next rebuild (none
// pending), the main window shown.
bool HoldStill(AppContext* app, int resolution, double scale = 50);
// For a person to look at: KELVARO_SCREENSHOTS=folder keeps the picture as name.png there.
void SaveScreenshot(const QImage& picture, const QString& name);
// The drop of files on a window, as a file manager sends it, with Shift
// held: it offers a move, and the photo must be taken as a copy, or the
// file manager could delete it. False where the window does not take it so.
bool Drop(QWidget* window, const QList<QUrl>& urls);
// What the display shows now, the whole screen as 32-bit RGB (as Qt's own
// pictures hold it, so that they compare byte for byte), read over a
// connection of its own: callable from any thread, while the program's
// thread waits too. Null when the display cannot be read.
QImage GrabScreen();
// Where piece shows within picture (exactly, every pixel); none: (-1, -1).
QPoint FindIn(const QImage& picture, const QImage& piece);
// The pointer moved over the 3D view with no button held; sent, since a
// moved cursor reaches the window only when the display gets to it.
void MoveOver(TForm4* f4, QPoint at);
}  // namespace testsupport

// The program with its five windows, started in a scratch folder (its AppDir),
// with its dialogs answered by the test.
class TestProgram {
public:
    TestProgram();
    ~TestProgram();
    // A new start in the same folder, as the next run of the program.
    void Restart();
    QString Path(const QString& name) const { return dir.filePath(name); }
    // File > Open through the menu item, the dialog answered with path.
    void Open(const QString& path);

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    // Runs on each new AppContext before its windows are made.
    std::function<void(AppContext&)> configure;
    std::unique_ptr<AppContext> app;
};

// Base of the window tests: the program's parts under the names the tests use.
class ProgramTest : public QObject {
protected:
    void StartProgram() {
        program = std::make_unique<TestProgram>();
        dir = &program->dir;
        dialogs = &program->dialogs;
        app = program->app.get();
    }
    void StopProgram() {
        app = nullptr;
        program.reset();
    }

    std::unique_ptr<TestProgram> program;
    QTemporaryDir* dir = nullptr;
    RecordingDialogs* dialogs = nullptr;
    AppContext* app = nullptr;
};
