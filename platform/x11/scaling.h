// How much larger than at 96 dpi the display draws: fonts, and with them every size in
// dialog units, follow the desktop's DPI.
#pragma once

#include <X11/Xlib.h>

namespace tolvex::x11 {

// Xft.dpi when the desktop sets it, else the screen's physical DPI when that is plausible
// (in quarter steps, as a measured size is never exact), else 1.
double ScaleOfDisplay(::Display* display);

// The scale chosen when the display opened.
double CurrentScale();
void SetCurrentScale(double scale);

} // namespace tolvex::x11
