// Hotkeys taken from the desktop beside the X11 display, which sees no keystroke while a
// Wayland client has the focus: sway's IPC where SWAYSOCK names it, else in a Wayland
// session the desktop portal's global shortcuts; else the X11 route alone.
#pragma once

#include <string>

namespace tolvex {

// Starts the route that this session calls for, for the host that holds its display's
// control socket (controlSocket; empty for none). False, saying nothing, when none does,
// when TOLVEX_COMPOSITOR is "off", or for a scripted run unless it is "on"; false with
// one line when the compositor named cannot be reached, when this host holds no control
// socket, or when another host already takes the hotkeys from it.
bool StartCompositorHotkeys(bool scripted, const std::string& controlSocket);

// The table file was rewritten outside the configuration dialog (a reload): bind anew.
void CompositorHotkeysChanged();

// Removes every binding and closes the connections.
void StopCompositorHotkeys();

// The route in use and how many hotkeys it serves, for tolvex-ctl status: "sway, 3
// bound", "portal, 2 bound", "x11, 4 watched" (headlessDisplay: "headless, 4 watched").
std::string HotkeyRouteStatus(bool headlessDisplay);

} // namespace tolvex
