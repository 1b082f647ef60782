/*
 * Writes and reads the window properties by which a window manager knows a window's type and
 * state. State flags go one of two ways: WriteState edits the property itself, while
 * AskWindowManager sends a message to the root window and leaves the edit to the window manager.
 * KeepAbove picks between them by whether a window manager runs and whether the window was just
 * shown.
 */
#include "platform/x11/window_identity.h"

#include "platform/x11/window_property.h"

#include <FL/Fl_Window.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

namespace tolvex::x11 {
namespace {

Atom Intern(::Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

std::vector<Atom> StateOf(::Display* display, Window window, Atom state) {
    std::vector<long> values = LongsProperty(display, window, state, XA_ATOM, 64);
    return {values.begin(), values.end()};
}

void WriteState(::Display* display, Window window, Atom flag, bool on) {
    Atom state = Intern(display, "_NET_WM_STATE");
    std::vector<Atom> atoms = StateOf(display, window, state);
    // Taken out first in either case, so that switching a flag on twice does not list it twice;
    // the other flags keep their order.
    std::erase(atoms, flag);
    if (on)
        atoms.push_back(flag);
    // Xlib takes items of format 32 as longs, which is what an Atom is, so the vector can be
    // passed as it stands.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
}

void AskWindowManager(::Display* display, Window window, Atom flag, bool on) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = long(flag);
    event.xclient.data.l[3] = 1; // from a normal application
    // The event mask is the one EWMH asks for: the window manager is the client that selected
    // redirection on the root.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

bool WindowManagerRuns(::Display* display) {
    return LongsProperty(display, DefaultRootWindow(display),
                         Intern(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1)
               .size() == 1;
}

void NameWindowClass() {
    Fl_Window::default_xclass("tolvex");
}

void SetWindowType(::Display* display, Window window, const char* type) {
    Atom kind = Intern(display, type);
    XChangeProperty(display, window, Intern(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&kind), 1);
}

void WriteStateFlag(::Display* display, Window window, const char* flag, bool on) {
    WriteState(display, window, Intern(display, flag), on);
}

void KeepAbove(::Display* display, Window window, bool above, bool justShown) {
    Atom flag = Intern(display, "_NET_WM_STATE_ABOVE");
    bool managed = WindowManagerRuns(display);
    // Just after the first show it is unknown whether the window manager has read the property
    // yet, so both ways are used: one of them reaches it.
    if (justShown || !managed)
        WriteState(display, window, flag, above);
    if (managed)
        AskWindowManager(display, window, flag, above);
}

} // namespace tolvex::x11
