// The properties that tell the window manager about our windows: their class, their window
// type and their state flags (the EWMH properties).
#pragma once

#include <X11/Xlib.h>

namespace tolvex::x11 {

// Whether a window manager that follows the EWMH runs on the display.
bool WindowManagerRuns(::Display* display);

// WM_CLASS of every window made from now on: instance "tolvex", class "Tolvex".
void NameWindowClass();

// Sets the window type, such as "_NET_WM_WINDOW_TYPE_DIALOG", of a window not yet mapped.
void SetWindowType(::Display* display, Window window, const char* type);

// Adds a state flag, such as "_NET_WM_STATE_MODAL", to the state property of a window
// not yet mapped, or takes it away; once mapped the window manager owns the property.
void WriteStateFlag(::Display* display, Window window, const char* flag, bool on);

// Asks the window manager to keep the window above others, or not. Without a window
// manager, or before one has taken the window, the state property is written directly.
void KeepAbove(::Display* display, Window window, bool above, bool justShown);

} // namespace tolvex::x11
