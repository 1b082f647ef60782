#include "platform/x11/window_manager.h"

#include "platform/x11/widgets.h"
#include "platform/x11/window_identity.h"

#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace tolvex::x11 {
namespace {

const char* TypeOf(WindowRole role) {
    switch (role) {
    case WindowRole::Bar: return "_NET_WM_WINDOW_TYPE_UTILITY";
    case WindowRole::Dialog: return "_NET_WM_WINDOW_TYPE_DIALOG";
    case WindowRole::Main:
    default: return "_NET_WM_WINDOW_TYPE_NORMAL";
    }
}

// Every window of ours is of one group, led by a window that is never mapped; a window
// transient for the root stands above the whole group.
Window GroupLeader(::Display* display) {
    static Window leader = None;
    if (leader == None) {
        leader = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
        XClassHint name{const_cast<char*>("tolvex"), const_cast<char*>("Tolvex")};
        XSetClassHint(display, leader, &name);
    }
    return leader;
}

void JoinGroup(::Display* display, Window window) {
    Window leader = GroupLeader(display);
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints fresh{};
    XWMHints* changed = hints ? hints : &fresh;
    changed->flags |= WindowGroupHint;
    changed->window_group = leader;
    XSetWMHints(display, window, changed);
    if (hints)
        XFree(hints);
    XChangeProperty(display, window, XInternAtom(display, "WM_CLIENT_LEADER", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&leader), 1);
}

class ServerHeld {
  public:
    explicit ServerHeld(::Display* display) : display_(display) { XGrabServer(display_); }
    ~ServerHeld() {
        XUngrabServer(display_);
        XFlush(display_);
    }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

  private:
    ::Display* display_;
};

} // namespace

void ShowWithHints(TopWindow& window, const WindowHints& hints) {
    // A window the window manager hid (on another desktop, minimised) keeps the hints it
    // was mapped with: it is only asked back. Writing them again would have the window
    // manager take the window up anew and write its state back, an answer to answer.
    if (window.shown()) {
        window.show();
        return;
    }
    ServerHeld held(fl_display);
    window.show();
    Window id = fl_xid(&window);
    SetWindowType(fl_display, id, TypeOf(hints.role));
    if (hints.transientFor != None)
        XSetTransientForHint(fl_display, id, hints.transientFor);
    JoinGroup(fl_display, id);
    WriteStateFlag(fl_display, id, "_NET_WM_STATE_MODAL", hints.modal);
    WriteStateFlag(fl_display, id, "_NET_WM_STATE_ABOVE", hints.above);
    // Whether another window covers it (for the capture's keyboard grab), and when the
    // window manager has framed and shown it (for the bar's place).
    XWindowAttributes attributes;
    if (XGetWindowAttributes(fl_display, id, &attributes))
        XSelectInput(fl_display, id, attributes.your_event_mask | VisibilityChangeMask);
}

} // namespace tolvex::x11
