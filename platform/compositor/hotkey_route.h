// Which route brings the desktop's keystrokes to the bar, from what the session says of
// itself.
#pragma once

namespace tolvex::compositor {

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

} // namespace tolvex::compositor
