// Reading a window property of 32-bit items (cardinals, atoms, windows).
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace tolvex::x11 {

// Its first `most` items as Xlib hands them (longs); none when the window has no such
// property of that type.
std::vector<long> LongsProperty(::Display* display, Window window, Atom property, Atom type,
                                long most = 1024);

} // namespace tolvex::x11
