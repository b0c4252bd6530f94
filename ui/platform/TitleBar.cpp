/*
 * Replaces a window's title bar with a strip the window draws itself. GiveOwnTitleBar makes room
 * at the top and adds a TitleStrip, which filters the window's events: it follows the window's
 * width, repaints when the title changes and sets the Motif hints on Show. The strip must
 * therefore be in place before the window is first shown. The X11 functions share Qt's own
 * connection and do nothing, or return empty values, where there is none.
 */
#include "TitleBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// The Motif window manager's hints: which fields count, then the functions
// the window allows and the decorations it wants.
constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
constexpr std::uint32_t FunctionMove = 4;
constexpr std::uint32_t DecorationBorder = 2, DecorationTitle = 8;

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name) {
    // This waits for the server's answer, and the 0 has the atom created if it does not exist yet.
    // The reply belongs to the caller, and free accepts the null of a failed request.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_atom_t HintsAtom(xcb_connection_t* c) { return AtomNamed(c, "_MOTIF_WM_HINTS"); }

// Once the native window exists and before it is mapped; nothing happens
// where the display is not X11.
void AskForBorderAlone(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const xcb_atom_t atom = HintsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return;
    // The flags come to 1 | 2 = 3, so functions and decorations count and the last two fields do
    // not.
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FunctionMove, DecorationBorder, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5, hints);
    // xcb only queues the request; the flush sends it now, ahead of the mapping.
    xcb_flush(c);
}

}  // namespace

TitleStrip::TitleStrip(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("TitleStrip"));
    setCursor(Qt::SizeAllCursor);
    window->installEventFilter(this);
}

QSize TitleStrip::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void TitleStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::HighlightedText));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // The 12 is the 6 kept free on both sides: a strip 212 wide elides at 200.
    p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
               QFontMetrics(bold).elidedText(window()->windowTitle(), Qt::ElideRight, width() - 12));
}

void TitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The window manager moves it where it can; elsewhere the strip does.
    QWindow* handle = window()->windowHandle();
    // Once a system move starts, the window manager follows the pointer, so moving_ stays false
    // and the strip does not move the window as well.
    if (handle && handle->startSystemMove())
        return;
    moving_ = true;
    // A press at (500, 300) on a window at (450, 290) stores (50, 10); a pointer at (520, 310)
    // then puts the window at (470, 300).
    grabbed_ = event->globalPosition().toPoint() - window()->pos();
}

void TitleStrip::mouseMoveEvent(QMouseEvent* event) {
    if (moving_)
        window()->move(event->globalPosition().toPoint() - grabbed_);
}

void TitleStrip::mouseReleaseEvent(QMouseEvent*) { moving_ = false; }

bool TitleStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window()) {
        if (event->type() == QEvent::WindowTitleChange)
            update();
        else if (event->type() == QEvent::Resize)
            setGeometry(0, 0, window()->width(), sizeHint().height());
        else if (event->type() == QEvent::Show)
            AskForBorderAlone(window());
    }
    return false;
}

void GiveOwnTitleBar(QWidget* window) {
    auto* strip = new TitleStrip(window);
    const int height = strip->sizeHint().height();
    // What the window holds moves down by the strip's height: laid out, by
    // the layout's margin; placed, into a client area of the window's old
    // size, where every child keeps its place.
    if (QLayout* layout = window->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(margins.top() + height);
        layout->setContentsMargins(margins);
    } else {
        auto* client = new QWidget(window);
        client->setObjectName(QStringLiteral("ClientArea"));
        for (QObject* child : window->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && w != strip && w != client && !w->isWindow()) {
                // setParent hides a widget and loses its position, so both are read first and put
                // back. isHidden tells a child hidden on purpose from one whose window is just not
                // shown yet.
                const QRect place = w->geometry();
                const bool hidden = w->isHidden();
                w->setParent(client);
                w->setGeometry(place);
                w->setVisible(!hidden);
            }
        client->setGeometry(0, height, window->width(), window->height());
    }
    const QSize size = window->size() + QSize(0, height);
    // With equal limits resize would be held to the old size, so the limits move too: 300 x 200
    // with a strip of 24 becomes 300 x 224.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
    strip->setGeometry(0, 0, window->width(), height);
    strip->raise();
}

std::array<std::uint32_t, 5> MotifHintsOf(QWidget* window) {
    std::array<std::uint32_t, 5> hints{};
    const std::vector<std::uint32_t> values = X11Property(window, "_MOTIF_WM_HINTS");
    // A shorter property leaves the remaining fields 0.
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 5), hints.begin());
    return hints;
}

void FlushToDisplay() {
    if (xcb_connection_t* c = Connection())
        xcb_flush(c);
}

std::uint32_t X11Atom(const char* name) {
    xcb_connection_t* c = Connection();
    return c ? AtomNamed(c, name) : 0;
}

std::vector<std::uint32_t> X11Property(QWidget* window, const char* name) {
    std::vector<std::uint32_t> values;
    xcb_connection_t* c = Connection();
    if (!c)
        return values;
    const xcb_window_t id =
        window ? xcb_window_t(window->winId()) : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The limit counts units of 4 bytes, so 1u << 22 allows 16 MiB.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, AtomNamed(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 22), nullptr);
    // An absent property has format 0 and gives an empty result. The length is in bytes: 20 bytes
    // are 5 values.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}
