// Hotkeys taken from a Wayland compositor that speaks the i3/sway IPC (found by SWAYSOCK):
// while a Wayland client has the focus no X client sees a keystroke, so the compositor
// is asked to bind each hotkey and to report it; the report becomes a keystroke through
// the platform's hook chain, where the library's hook decides as it does for X11 keys.
#pragma once

namespace tolvex {

// Binds the hotkeys of the table file and serves the compositor from the message loop.
// False, saying nothing, when no compositor is named, when TOLVEX_COMPOSITOR is "off",
// or for a scripted run unless it is "on"; false with one line on standard error when the
// compositor named cannot be reached. The bindings are removed at exit.
bool StartCompositorHotkeys(bool scripted);

// The table file was rewritten outside the configuration dialog (a reload): bind anew.
void CompositorHotkeysChanged();

// Removes every binding and closes the connection.
void StopCompositorHotkeys();

} // namespace tolvex
