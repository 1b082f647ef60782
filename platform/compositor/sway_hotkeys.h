// Hotkeys taken from a Wayland compositor that speaks the i3/sway IPC (found by SWAYSOCK):
// the compositor is asked to bind each hotkey and to report it; the report becomes a
// keystroke through the platform's hook chain, where the library's hook decides as it
// does for X11 keys.
#pragma once

#include <optional>
#include <string>

namespace tolvex {

// Binds the hotkeys of the table file and serves the compositor from the message loop;
// false with one line on standard error when the compositor cannot be reached. The
// bindings are removed at exit.
bool StartSwayHotkeys(const std::string& socketPath);
void SwayHotkeysChanged();
void StopSwayHotkeys();

// Hotkeys bound now; nullopt when the route is not in use (never started, or lost).
std::optional<int> SwayBoundHotkeys();

} // namespace tolvex
