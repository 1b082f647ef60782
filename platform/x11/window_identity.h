// What the window manager is told about our windows: their class, the bar's window type
// and whether it stays above other windows (the EWMH properties).
#pragma once

#include <X11/Xlib.h>

namespace tolvex::x11 {

// WM_CLASS of every window made from now on: instance "tolvex", class "Tolvex".
void NameWindowClass();

// Marks a window just shown as a utility window (a tool bar's kind).
void MarkUtilityWindow(::Display* display, Window window);

// Asks the window manager to keep the window above others, or not. Without a window
// manager, or before one has taken the window, the state property is written directly.
void KeepAbove(::Display* display, Window window, bool above, bool justShown);

} // namespace tolvex::x11
