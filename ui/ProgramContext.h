#pragma once
#include <functional>

#include <QRect>
#include <QString>

#include "AppState.h"
#include "Study.h"

class Dialogs;
class QWidget;

// What one window asks of the program that another carries out; filled in
// when the windows are made, so that no window calls another directly.
struct ProgramActions {
    // As File > Open opens a chosen photo (a dropped one too): history,
    // folder's list, load.
    std::function<void(const QString&)> OpenPhoto;
    // A history entry opened: the main window's file name, folder's list, place, load.
    std::function<void(const QString&)> OpenEntry;
    // The history adds the photo the main window chose, and saves.
    std::function<void()> AddFilename;
    // The file name of the main window's open dialog: the photo chosen.
    std::function<QString()> ChosenPhoto;
    // The windows shown (without modality): 3D, Parameters, About, History.
    std::function<void()> ShowForm3, ShowForm4, ShowForm5, ShowForm6;
    // Whether the 3D window is shown.
    std::function<bool()> Form4Visible;
    // A tool window shown; at first beside the main window, clear of the others.
    std::function<void(QWidget*)> ShowTool;
    // The main window's frame, for windows placed at its centre.
    std::function<QRect()> MainFrame;
    // The slide show's interval changed (milliseconds).
    std::function<void(int)> SlideShowInterval;
};

// What the windows share: the study, the program-wide state, the dialogs
// and the program's actions. No window knows another.
struct ProgramContext {
    explicit ProgramContext(Dialogs& dialogs);
    virtual ~ProgramContext();

    AppState State;
    Study study;
    Dialogs& dialogs;
    ProgramActions Actions;
    // The program file whose folder becomes AppDir; empty: the running program.
    QString ProgramPath;
    // Where history.log goes when the program's folder cannot be written
    // (empty: the user's application data folder), and how that is judged.
    QString DataDir;
    std::function<bool(const QString&)> CanWrite;
    // A photo decoded, and its colours as shown into shown, on a thread of
    // its own while the windows wait, so that their notice can be painted.
    struct Photo Decode(const QString& path, QImage& shown) const;
    // Called on the thread that decodes a photo, before it does (tests hold
    // a load there to see what the windows show meanwhile); none in use.
    std::function<void(const QString&)> Decoding;
};
