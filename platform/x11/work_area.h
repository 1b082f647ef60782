// The part of a monitor that windows may use: the monitor less what the panels on it keep
// for themselves (their struts).
#pragma once

#include "platform/x11/monitors.h"

namespace tolvex::x11 {

// The monitor less the struts of every managed window (of every top-level window when no
// window manager lists them), each strut counted where it crosses the monitor.
Monitor WorkArea(::Display* display, const Monitor& monitor);

} // namespace tolvex::x11
