#include "TitleBar.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>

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

xcb_atom_t HintsAtom(xcb_connection_t* c) {
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

}  // namespace

void AskForNoTitleBarButtons(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const xcb_atom_t atom = HintsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return;
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FunctionMove, DecorationBorder | DecorationTitle,
                                    0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5, hints);
    xcb_flush(c);
}

std::array<std::uint32_t, 5> MotifHintsOf(QWidget* window) {
    std::array<std::uint32_t, 5> hints{};
    xcb_connection_t* c = Connection();
    if (!c)
        return hints;
    const xcb_atom_t atom = HintsAtom(c);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom, atom, 0, 5), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 20)
        std::memcpy(hints.data(), xcb_get_property_value(reply), 20);
    std::free(reply);
    return hints;
}
