/*
 * Runs the about box: a timer reads the pointer's position and shows the one of nine stacked
 * pictures that suits it, and a label acts as a web link. The label's clicks are caught by an
 * event filter, which leads to Label2Click and from there to the dialogs' ShellOpen.
 */
#include "Unit5.h"

#include <QCursor>
#include <QMouseEvent>

#include "AboutPicture.h"
#include "ProgramContext.h"
#include "BuildSettings.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "platform/TitleBar.h"
#include "platform/Timer.h"

TForm5::TForm5(ProgramContext& app) : app_(app) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(324, 268);
    GiveOwnTitleBar(this);
    Label1->setText(QStringLiteral("Copyright \u00A9 2026 the Kelvaro developers"));
    Label2->setText(QStringLiteral(KELVARO_WEB_ADDRESS));
    Label2->installEventFilter(this);
    // Held as a function so that the pointer's source can be replaced; it must not be empty, since
    // each tick calls it.
    PointerPosition = [] { return QCursor::pos(); };

    Timer1 = new Timer(this, 300, true);
    Dialogs& d = app_.dialogs;
    connect(Timer1, &Timer::Tick, this, Guarded(d, this, &TForm5::Timer1Timer));
    connect(Button1, &QPushButton::clicked, this, Guarded(d, this, &TForm5::Button1Click));
}

void TForm5::Button1Click() { close(); }

void TForm5::Timer1Timer() {
    const QPoint pointer = PointerPosition();
    // The form's position as the platform reports it plus the picture's place
    // in the window; nothing is added for the frame.
    const int left = x() + ImageControl1->x();
    const int top = y() + ImageControl1->y();
    // The pointer is in screen coordinates, so the picture's corner is given in them too.
    const int shown = AboutPictureFor(pointer.x(), pointer.y(), left, top, ImageControl1->width(), ImageControl1->height());
    QLabel* pictures[] = {ImageControl1, ImageControl2, ImageControl3, ImageControl4, ImageControl5,
                          ImageControl6, ImageControl7, ImageControl8, ImageControl9};
    // Pictures are numbered from 1: a result of 5 shows pictures[4] and hides the rest, and a
    // number outside 1 to 9 would hide them all.
    for (int i = 0; i < 9; ++i)
        pictures[i]->setVisible(i + 1 == shown);
}

void TForm5::Label2Click() { app_.dialogs.ShellOpen(QStringLiteral(KELVARO_WEB_LINK)); }

void TForm5::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && app_.Actions.MainFrame) {
        const QRect main = app_.Actions.MainFrame();
        move(main.center() - rect().center());
    }
    // Comes after the centring, which could put the box partly off the screen when the main window
    // is near an edge.
    KeepOnScreen(this);
    QWidget::showEvent(event);
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first because the casts to QMouseEvent hold only for mouse events. A
    // release outside the label does not count, so the user can still drag away to cancel.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label2->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        RunGuarded(app_.dialogs, this, [this] { Label2Click(); });
    // The click is not swallowed: the base class lets the event go on to the label.
    return QWidget::eventFilter(watched, event);
}
