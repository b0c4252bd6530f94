#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Moves a window that would stick out of the available area of its screen
// (or of the screen under most of it) back inside, keeping its size; one
// larger than that area keeps its top left corner in view. Its frame
// counts: before the window manager has framed it, as large as another
// framed window's, and once it is framed (shortly after it is first
// shown) the window is kept inside again by its own.
void KeepOnScreen(QWidget* window);

// Where a window of frame size goes beside the main window (anchor): the
// first place, of those beside the anchor and beside each window taken,
// that lies on the screen's area and covers none of the other tool windows
// and as little of the anchor and of the windows taken as it can.
QPoint PlaceBeside(QSize frame, const QRect& anchor, const QList<QRect>& taken, const QList<QRect>& tools,
                   const QRect& area);

// Shows a tool window; the first time, beside the main window and clear of
// the other windows shown (tools: the other tool windows, which it never
// covers where the screen has room). Later it opens where the user left it.
void ShowToolWindow(QWidget* tool, QWidget* main, const QList<QWidget*>& others, const QList<QWidget*>& tools);
