/*
 * Makes the program's five windows on the context they share and ties them together. CreateForms
 * builds them and then calls Wire, which fills the Actions callbacks, shows the study's long work
 * in two status bars and leads main menu items to the 3D window's commands. The callbacks hold
 * plain pointers to the windows, so they may be called only between CreateForms and DestroyForms.
 * OpenHandedOver needs the windows too, as it opens its photo through Form1.
 */
#include "AppContext.h"

#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>
#include <QIcon>
#include <QTimer>

#include "Files.h"
#include "HandOver.h"
#include "Unit1.h"
#include "gamut/GamutMenu.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "ViewCommands.h"
#include "ViewTools.h"
#include "Viewport3D.h"
#include "cells/CellsWindow.h"
#include "compare/ComparedWindow.h"
#include "palette/PaletteWindow.h"
#include "scopes/ScopesWindow.h"
#include "platform/BusyCursor.h"
#include "platform/TitleBar.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "platform/Timer.h"
#include "platform/WorkNotice.h"

namespace {

// A window the user minimised comes back too.
void ShowAndRaise(QWidget* window) {
    // Only the minimised bit is cleared, so a window that was maximised before it was minimised
    // comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// What long work shows while it lasts: the wait cursor and the notice over the status bars.
struct Working {
    // Both members last as long as the Working object. Being declared first, the cursor is made
    // before the notice and destroyed after it.
    BusyCursor busy;
    WorkNotice notice;
    Working(const QList<QWidget*>& bars, const QString& what) : notice(bars, what) {}
};

}  // namespace

AppContext::AppContext(Dialogs& d) : ProgramContext(d) {}

// Runs before the ProgramContext base is torn down, so the windows go while the context they were
// built on still exists. It has to stay in this file, where the form types are complete, because
// the header only declares them.
AppContext::~AppContext() { DestroyForms(); }

// A delay of 0 runs the work from the event loop, after the caller has returned. The lambda
// captures nothing, so it does not depend on this object.
void AppContext::WarmUpWhileIdle() { QTimer::singleShot(0, [] { Viewport3D::WarmUp(); }); }

void AppContext::CreateForms() {
    // Our icon on every window.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kelvaro.png")));
    // Each constructor receives this context while its own public pointer and those of later
    // windows are still null, so it can't reach them through the context.
    form1_ = std::make_unique<TForm1>(*this);
    Form1 = form1_.get();
    form3_ = std::make_unique<TForm3>(*this);
    Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>(*this);
    Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>(*this);
    Form5 = form5_.get();
    form6_ = std::make_unique<TForm6>(*this);
    Form6 = form6_.get();
    // Last, because Wire reads all five pointers and uses the windows' menus and status bars.
    Wire();
}

void AppContext::Wire() {
    // Local copies, so that the lambdas can capture the windows by value; they do not follow later
    // changes to the members.
    TForm1* f1 = Form1;
    TForm3* f3 = Form3;
    TForm4* f4 = Form4;
    TForm5* f5 = Form5;
    TForm6* f6 = Form6;
    Actions.OpenPhoto = [f1](const QString& path) { f1->OpenPhoto(path); };
    Actions.OpenEntry = [f1](const QString& path) { f1->OpenEntry(path); };
    Actions.AddFilename = [f6] { f6->AddFilenameExecute(); };
    Actions.ChosenPhoto = [f1] { return f1->OpenDialog1.FileName; };
    Actions.ShowForm3 = [f3] { ShowAndRaise(f3); };
    // Unlike the three forms around it, Form4 is only shown: it is neither restored from minimised
    // nor raised or activated here.
    Actions.ShowForm4 = [f4] { f4->show(); };
    Actions.ShowForm5 = [f5] { ShowAndRaise(f5); };
    Actions.ShowForm6 = [f6] { ShowAndRaise(f6); };
    Actions.Form4Visible = [f4] { return f4->isVisible(); };
    Actions.ShowTool = [f1, f4](QWidget* tool) {
        ShowToolWindow(tool, f1, {f4}, {f1->CellsView, f1->PaletteView, f1->ComparedView, f1->ScopesView});
    };
    Actions.MainFrame = [f1] { return f1->frameGeometry(); };
    Actions.SlideShowInterval = [f1](int ms) { f1->Timer2->SetInterval(ms); };
    Gamut = new GamutMenu(*this, f1->ViewMenu, f4->GamutLabel, f1);

    // The study's messages come from the 3D window it rebuilds; its long
    // work shows the wait cursor and says what it does.
    study.Tell = [this, f4](const QString& text) { dialogs.ShowMessage(f4, text); };
    // A stack owned by both slots together. Work started inside other work adds a second entry,
    // and its end removes that one first, leaving the outer notice in place.
    auto working = std::make_shared<std::vector<std::unique_ptr<Working>>>();
    // With f4 as context the connection ends when Form4 goes. DestroyForms removes Form4 before
    // Form1, so the slot never meets a deleted status bar of either.
    QObject::connect(&study, &Study::WorkStarted, f4, [working, f1, f4](const QString& what) {
        working->push_back(std::make_unique<Working>(QList<QWidget*>{f1->StatusBar1, f4->StatusBar1}, what));
    });
    QObject::connect(&study, &Study::WorkEnded, f4, [working] {
        // An end whose start was not seen here, such as work begun before these connections, finds
        // the stack empty, where pop_back would be undefined.
        if (!working->empty())
            working->pop_back();
    });

    // The main menu's keys work in the 3D window too, where their effect is seen.
    f4->addActions(f1->MenuActions());
    // Its commands that turn, move and zoom the 3D view are that window's.
    ViewCommands* c = f4->Commands;
    // Pairs each menu item with the handler of the same number. An item not in this table gets no
    // connection to ViewCommands here.
    const std::pair<QAction*, void (ViewCommands::*)()> view[] = {
        {f1->MenuItem16, &ViewCommands::MenuItem16Click}, {f1->MenuItem17, &ViewCommands::MenuItem17Click},
        {f1->MenuItem18, &ViewCommands::MenuItem18Click}, {f1->MenuItem19, &ViewCommands::MenuItem19Click},
        {f1->MenuItem20, &ViewCommands::MenuItem20Click}, {f1->MenuItem21, &ViewCommands::MenuItem21Click},
        {f1->MenuItem24, &ViewCommands::MenuItem24Click}, {f1->MenuItem26, &ViewCommands::MenuItem26Click},
        {f1->MenuItem27, &ViewCommands::MenuItem27Click}, {f1->MenuItem25, &ViewCommands::MenuItem25Click},
        {f1->MenuItem11, &ViewCommands::MenuItem11Click}, {f1->MenuItem12, &ViewCommands::MenuItem12Click},
        {f1->MenuItem30, &ViewCommands::MenuItem30Click}, {f1->MenuItem31, &ViewCommands::MenuItem31Click},
        {f1->MenuItem41, &ViewCommands::MenuItem41Click}, {f1->MenuItem42, &ViewCommands::MenuItem42Click},
        {f1->MenuItem43, &ViewCommands::MenuItem43Click}, {f1->MenuItem44, &ViewCommands::MenuItem44Click},
        {f1->MenuItem45, &ViewCommands::MenuItem45Click}, {f1->MenuItem46, &ViewCommands::MenuItem46Click},
        {f1->MenuItem47, &ViewCommands::MenuItem47Click}, {f1->MenuItem48, &ViewCommands::MenuItem48Click},
        {f1->MenuItem33, &ViewCommands::MenuItem33Click}};
    // The handler is copied by name into the lambda because a structured binding can't be captured
    // directly before C++20, and the loop's variables are gone by the time of a click.
    for (const auto& [item, handler] : view)
        QObject::connect(item, &QAction::triggered, c,
                         [this, f4, c, handler = handler] { RunGuarded(dialogs, f4, [&] { (c->*handler)(); }); });
    // The view's tools and aids act on the 3D window's view.
    ViewTools* tools = f4->Tools;
    const std::pair<QAction*, void (ViewTools::*)()> commands[] = {{f1->SaveViewItem, &ViewTools::SaveView},
                                                                   {f1->ExportCellsItem, &ViewTools::ExportCells},
                                                                   {f1->FitCubeItem, &ViewTools::FitWholeCube}};
    for (const auto& [item, command] : commands)
        QObject::connect(item, &QAction::triggered, tools, [this, f4, tools, command = command] {
            RunGuarded(dialogs, f4, [&] { (tools->*command)(); });
        });
    // toggled carries the new state and also fires when code changes the check mark, so the frame
    // follows the item either way.
    QObject::connect(f1->FrameItem, &QAction::toggled, tools,
                     [this, f4, tools](bool on) { RunGuarded(dialogs, f4, [&] { tools->SetFrame(on); }); });
    QObject::connect(f1->SizeLegendItem, &QAction::toggled, tools,
                     [this, f4, tools](bool on) { RunGuarded(dialogs, f4, [&] { tools->SetSizeLegend(on); }); });
    QObject::connect(f1->FixedBackgroundItem, &QAction::toggled, tools, [this, f1, f4, tools](bool on) {
        RunGuarded(dialogs, f4, [&] {
            // When the change is refused the check mark is taken back. setChecked(false) fires
            // toggled again, so this slot runs once more with on = false; if that returns false
            // too, the item is already unchecked, nothing fires and it ends there.
            if (!tools->SetFixedBackground(on))
                f1->FixedBackgroundItem->setChecked(false);
        });
    });
}

void AppContext::OpenHandedOver() {
    // The name's own bytes, which need not be UTF-8, made absolute for the history.
    const QString path = AbsolutePath(PathFromBytes(qgetenv(HandOverVariable)));
    // Cleared before the early return and before the load, whichever way this call ends.
    qunsetenv(HandOverVariable);
    if (path.isEmpty())
        return;
    // The main window is drawn before the photo keeps it waiting, so that
    // the load's notice has a window to be seen in.
    const QWindow* window = Form1->windowHandle();
    const QDeadlineTimer deadline(10000);
    // Waits until the window is exposed, but gives up when it is hidden or after 10 seconds, and
    // then opens the photo all the same. Without a native window there is nothing to wait for.
    while (window && Form1->isVisible() && !window->isExposed() && !deadline.hasExpired()) {
        // Clicks and keys stay queued until a later round of events, so the user can't start
        // another command in the middle of this wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    // repaint draws at once, where update would only queue a paint event that has to wait until
    // the load is over.
    Form1->repaint();
    FlushToDisplay();
    RunGuarded(dialogs, Form1, [&] { Form1->OpenPhoto(path); });
}

void AppContext::DestroyForms() {
    // The reverse of the order in CreateForms. The slots tied to Form4 use Form1's status bar, so
    // Form4 must go first.
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form1_.reset();
    // Clearing the pointers lets others see that the windows are gone. A second call, as from the
    // destructor after an explicit one, finds everything empty and does nothing.
    Form1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
}
