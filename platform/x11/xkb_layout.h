// The keyboard's current layout as XKB describes it: every key with its name and the
// keysyms of all its groups and levels, turned into virtual-key codes by the layout rules.
#pragma once

#include "platform/user/keyboard_layout.h"

#include <X11/Xlib.h>

#include <string>

namespace tolvex::x11 {

KeyboardLayout ReadKeyboardLayout(::Display* display);
// The names of the layout's groups, "English (US), Russian", for the key trace.
std::string LayoutGroupNames(::Display* display);

} // namespace tolvex::x11
