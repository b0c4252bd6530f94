#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>
#include <QWidget>

// A window whose title bar carries no buttons (no close, minimise or
// maximise). Window managers differ in what they honour: some keep every
// button whatever the Motif hints' functions say, and drop them only with
// the title bar itself. So the window manager is asked through the Motif
// hints for a border alone (and moving alone), and the window draws its
// own caption in a strip across its top, by which it is moved.

// Adds the caption strip above what the window holds (the window grows by
// its height) and asks for the border alone once the window is shown.
void GiveOwnTitleBar(QWidget* window);

// The Motif hints of a shown window as the window manager reads them
// (flags, functions, decorations, input mode, status); zeros when none.
std::array<std::uint32_t, 5> MotifHintsOf(QWidget* window);

// A 32-bit property of a window (null: the screen's root window) as X11
// holds it, and an atom by its name: what a window manager said of a
// window. Empty and 0 where the display is not X11.
std::vector<std::uint32_t> X11Property(QWidget* window, const char* name);
std::uint32_t X11Atom(const char* name);
// Sends what was painted (and the cursor asked for) to the display at once,
// without running the event loop, for work that keeps it waiting.
void FlushToDisplay();

// The caption strip: the window's title, and a drag on it moves the window.
class TitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit TitleStrip(QWidget* window);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moving_ = false;
    QPoint grabbed_;  // where the pointer took the window, from its corner
};
