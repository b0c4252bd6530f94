#pragma once
#include <array>
#include <cstdint>

class QWidget;

// A window whose title bar carries no buttons (no close, minimise or
// maximise): the window manager is asked through the Motif hints, which
// allow moving alone. Qt's own flags cannot say so, since Qt lets a window
// manager offer every function when none is named. Call once the native
// window exists and before it is mapped (a show event); nothing happens
// where the display is not X11.
void AskForNoTitleBarButtons(QWidget* window);

// The Motif hints of a shown window as the window manager reads them
// (flags, functions, decorations, input mode, status); zeros when none.
std::array<std::uint32_t, 5> MotifHintsOf(QWidget* window);
