// Linked into every test program: the desktop session of whoever runs the tests is not the
// tests' own. Its buses, displays and compositor are forgotten before anything starts, so
// that neither the test nor a host or tool it starts reaches them; a test that needs one
// starts its own and names it.
#include <cstdlib>

namespace {

// Set once the session is forgotten, so that a test program started by a test (a child
// role of its own) keeps what that test gave it.
const char kForgotten[] = "TOLVEX_TEST_RUNNER_SESSION_FORGOTTEN";

const char* const kSessionVariables[] = {
    "DBUS_SESSION_BUS_ADDRESS", // the session bus
    "XDG_RUNTIME_DIR",          // the user bus, and where a host's socket would go
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "WAYLAND_SOCKET",
    "SWAYSOCK",
    "I3SOCK",
    "HYPRLAND_INSTANCE_SIGNATURE",
    "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP",
    "XDG_ACTIVATION_TOKEN",
    "DESKTOP_STARTUP_ID",
};

// Before every other initializer of the program, which might read them.
[[gnu::constructor(101)]] void ForgetTheRunnersSession() {
    const char* forgotten = std::getenv(kForgotten);
    if (forgotten && *forgotten)
        return;
    for (const char* name : kSessionVariables)
        unsetenv(name);
    setenv(kForgotten, "1", 1);
}

} // namespace
