// Hotkeys from the desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts:
// KDE Plasma, GNOME, Hyprland): while a Wayland client has the focus no X client sees a
// keystroke, so the desktop is asked for one shortcut per distinct combination of the
// table's hotkeys; its Activated signal becomes a keystroke through the platform's hook
// chain, where the library's hook decides as it does for X11 keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// Asks the session bus's portal for the shortcuts and serves it from the message loop;
// the answers come later. False, saying nothing, when there is no session bus. A portal
// without global shortcuts, a refusal, a portal that goes away: one line each, and the
// X11 route alone goes on. The session is closed at exit.
bool StartPortalHotkeys();

// The table file was rewritten outside the configuration dialog (a reload): bind anew.
void PortalHotkeysChanged();

// Closes the session.
void StopPortalHotkeys();

// "portal, 2 bound" or "portal, waiting for the desktop"; nullopt when the route is not in
// use (never started, or given up for the X11 route).
std::optional<std::string> PortalRouteStatus();

// What the desktop bound to each hotkey, one line each; nullopt when the route is not in
// use.
std::optional<std::vector<std::string>> PortalBindingLines();

} // namespace tolvex
