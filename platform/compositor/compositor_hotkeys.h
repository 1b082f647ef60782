// Hotkeys taken from a Wayland compositor that speaks the i3/sway IPC (found by SWAYSOCK):
// while a Wayland client has the focus no X client sees a keystroke, so the compositor
// is asked to bind each hotkey and to report it; the report becomes a keystroke through
// the platform's hook chain, where the library's hook decides as it does for X11 keys.
#pragma once

#include <string>

namespace tolvex {

// Binds the hotkeys of the table file and serves the compositor from the message loop,
// for the host that holds its display's control socket (controlSocket; empty for none).
// False, saying nothing, when no compositor is named, when TOLVEX_COMPOSITOR is "off",
// or for a scripted run unless it is "on"; false with one line on standard error when the
// compositor named cannot be reached, when this host holds no control socket, or when
// another host already takes the hotkeys from it. The bindings are removed at exit.
bool StartCompositorHotkeys(bool scripted, const std::string& controlSocket);

// The table file was rewritten outside the configuration dialog (a reload): bind anew.
void CompositorHotkeysChanged();

// Removes every binding and closes the connection.
void StopCompositorHotkeys();

// For the X display, whose server went away: when it was the compositor's XWayland and
// the compositor has gone too (waiting a moment for it), says so in the compositor's
// line and returns true; true, saying nothing more, when the host already ends for that
// reason; else false, saying nothing.
bool ReportCompositorLostWithTheDisplay();

} // namespace tolvex
