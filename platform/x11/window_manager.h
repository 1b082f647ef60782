// What the window manager is told about a window before it first sees it: its kind, the
// window it belongs to, whether it is modal and whether it stays above others. Told before
// the first map, since a window manager reads most of it once, when it takes the window.
#pragma once

#include <X11/Xlib.h>

namespace tolvex::x11 {

class TopWindow;

enum class WindowRole {
    Main,   // an application window of its own, with a task bar entry
    Bar,    // the bar: a tool window
    Dialog, // a dialog or a message box: no task bar entry, above what it belongs to
};

struct WindowHints {
    WindowRole role = WindowRole::Main;
    // The window it stands above: None for none, the root window for the application
    // as a whole (a notice of the start-up, before any of our windows is shown).
    Window transientFor = None;
    bool modal = false;
    bool above = false;
};

// Shows the window for the first time with the hints in place. The server is held while
// FLTK creates and maps it, so the window manager cannot look before they are written. A
// window already made, which the window manager has hidden, is only mapped again.
void ShowWithHints(TopWindow& window, const WindowHints& hints);

} // namespace tolvex::x11
