// The monitors of the screen as RandR lists them, and fitting a window onto one.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace tolvex::x11 {

struct Monitor {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

// The active monitors, the primary one first; the whole screen, unnamed, when the server
// lists none.
std::vector<Monitor> ListMonitors(::Display* display);

// The monitor that holds most of the rectangle; the first one when none holds any of it.
const Monitor& MonitorOf(const std::vector<Monitor>& monitors, int x, int y, int w, int h);

// Moves x and y as little as needed for a w by h window to lie inside the monitor (its
// top-left corner wins when the window is larger).
void PullInside(const Monitor& monitor, int& x, int& y, int w, int h);

} // namespace tolvex::x11
