#pragma once

class QWidget;

// Moves a window that would stick out of the available area of its screen
// (or of the screen under most of it) back inside, keeping its size; one
// larger than that area keeps its top left corner in view.
void KeepOnScreen(QWidget* window);
