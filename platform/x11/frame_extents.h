// What the window manager draws around a tool window (its frame), so that the bar can be
// kept inside the work area with its title bar.
#pragma once

#include <X11/Xlib.h>

namespace tolvex::x11 {

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asked once, before the first bar is shown, with a window that is never mapped
// (_NET_REQUEST_FRAME_EXTENTS); nothing without a window manager, or when it does not
// answer within a moment.
FrameExtents ToolWindowFrame(::Display* display);

} // namespace tolvex::x11
