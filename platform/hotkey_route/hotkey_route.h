// Hotkeys taken from the desktop beside the X11 display, which sees no keystroke while a
// Wayland client has the focus: sway's IPC where SWAYSOCK names it, else in a Wayland
// session the desktop portal's global shortcuts; else the X11 route alone. The choice stands
// above both routes, which share only what lies below them.
#pragma once

#include <string>

namespace tolvex {

enum class HotkeyRoute { X11, Sway, Portal };

struct RouteFacts {
    bool swaySocket = false;     // SWAYSOCK names a socket
    bool waylandSession = false; // XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set outside
                                 // an X11 session
    bool wanted = true;          // TOLVEX_COMPOSITOR and a scripted run allow a route
};

// Sway's IPC where it is named; else the portal in a Wayland session (the portal itself
// says later whether it has global shortcuts); else X11 alone. An X11 session keeps the
// X11 route even where a portal runs.
HotkeyRoute ChooseHotkeyRoute(const RouteFacts& facts);

// The facts of this process's environment; a bad TOLVEX_COMPOSITOR is named in one line.
RouteFacts CurrentRouteFacts(bool scripted);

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
