// Activation tokens for the programs the bar starts, where the desktop is a Wayland
// compositor that hands them out (xdg_activation_v1): the child gets XDG_ACTIVATION_TOKEN,
// with which its window may take the focus. The bar's own windows are X11 ones (through
// XWayland), so a token carries no input event of ours: the compositor decides what it
// grants for it (sway 1.7 does as its focus_on_window_activation says, by default marking
// the window urgent).
#pragma once

namespace tolvex::compositor {

// From now on every start asks WAYLAND_DISPLAY's compositor for a token, waiting a short
// time at most; without a compositor, or one without the protocol, the trace says so.
void HandActivationTokens();

} // namespace tolvex::compositor
