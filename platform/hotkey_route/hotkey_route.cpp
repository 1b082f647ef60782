// The route a session takes for its hotkeys, chosen from what the session says of itself,
// and every call of the host handed to the route in use.
#include "platform/hotkey_route/hotkey_route.h"
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/sway_hotkeys.h"
#include "platform/kernel/messages.h"
#include "platform/portal/portal_hotkeys.h"

#include <cstdio>
#include <cstdlib>

namespace tolvex {
namespace {

// An unset variable and an empty one look the same to the callers.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Wanted(bool scripted) {
    std::string wanted = Variable("TOLVEX_COMPOSITOR");
    if (!wanted.empty() && wanted != "on" && wanted != "off") {
        Warn("TOLVEX_COMPOSITOR must be on or off, not \"%s\"; taken as unset", wanted.c_str());
        wanted.clear();
    }
    // "on" wins even for a scripted run and "off" refuses even an interactive one; unset, only an
    // unscripted run gets a route.
    return wanted == "on" || (wanted != "off" && !scripted);
}

} // namespace

// The order decides: a refusal beats everything, and a sway socket beats the portal whatever the
// session type says.
HotkeyRoute ChooseHotkeyRoute(const RouteFacts& facts) {
    if (!facts.wanted)
        return HotkeyRoute::X11;
    if (facts.swaySocket)
        return HotkeyRoute::Sway;
    return facts.waylandSession ? HotkeyRoute::Portal : HotkeyRoute::X11;
}

RouteFacts CurrentRouteFacts(bool scripted) {
    std::string session = Variable("XDG_SESSION_TYPE");
    RouteFacts facts;
    facts.swaySocket = !Variable("SWAYSOCK").empty();
    // WAYLAND_DISPLAY counts when the session type is missing or something else, such as "tty",
    // but not when it is "x11".
    facts.waylandSession =
        session == "wayland" || (!Variable("WAYLAND_DISPLAY").empty() && session != "x11");
    facts.wanted = Wanted(scripted);
    return facts;
}

bool StartCompositorHotkeys(bool scripted, const std::string& controlSocket) {
    HotkeyRoute route = ChooseHotkeyRoute(CurrentRouteFacts(scripted));
    if (std::getenv("TOLVEX_COMPOSITOR_TRACE"))
        Warn("compositor: route %s", route == HotkeyRoute::Sway     ? "sway"
                                     : route == HotkeyRoute::Portal ? "portal"
                                                                    : "x11");
    switch (route) {
    // This route is chosen only when SWAYSOCK was found non-empty, so getenv does not give null
    // here.
    case HotkeyRoute::Sway: return StartSwayHotkeys(std::getenv("SWAYSOCK"), controlSocket);
    case HotkeyRoute::Portal: return StartPortalHotkeys();
    case HotkeyRoute::X11: return false;
    }
    return false;
}

// The chosen route is not kept anywhere in this file, so both are told of the change, and both are
// stopped below.
void CompositorHotkeysChanged() {
    SwayHotkeysChanged();
    PortalHotkeysChanged();
}

void StopCompositorHotkeys() {
    StopSwayHotkeys();
    StopPortalHotkeys();
}

// Without a compositor route the display's own keystrokes serve every hotkey the table
// enables.
std::string HotkeyRouteStatus(bool headlessDisplay) {
    // Sway is asked before the portal, the same order as in the choice; the first to give a value
    // names the status.
    if (std::optional<int> bound = SwayBoundHotkeys())
        return "sway, " + std::to_string(*bound) + " bound";
    if (std::optional<std::string> portal = PortalRouteStatus())
        return *portal;
    std::string error;
    // The table is read afresh for each status request. When it cannot be read the count is 0 and
    // the reason in error is not passed on.
    std::optional<std::vector<compositor::EnabledHotkey>> hotkeys =
        compositor::ReadEnabledHotkeys(compositor::HotkeyTableFilePath(), &error);
    size_t watched = hotkeys ? compositor::DistinctHotkeys(*hotkeys).size() : 0;
    return std::string(headlessDisplay ? "headless" : "x11") + ", " + std::to_string(watched) +
           " watched";
}

} // namespace tolvex
