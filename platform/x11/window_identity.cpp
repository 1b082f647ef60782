#include "platform/x11/window_identity.h"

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
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        auto* values = reinterpret_cast<Atom*>(data);
        atoms.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return atoms;
}

void WriteState(::Display* display, Window window, Atom flag, bool on) {
    Atom state = Intern(display, "_NET_WM_STATE");
    std::vector<Atom> atoms = StateOf(display, window, state);
    std::erase(atoms, flag);
    if (on)
        atoms.push_back(flag);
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
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

bool WindowManagerRuns(::Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display),
                       Intern(display, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                       &format, &count, &after, &data);
    bool runs = data && count == 1;
    if (data)
        XFree(data);
    return runs;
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
    if (justShown || !managed)
        WriteState(display, window, flag, above);
    if (managed)
        AskWindowManager(display, window, flag, above);
}

} // namespace tolvex::x11
