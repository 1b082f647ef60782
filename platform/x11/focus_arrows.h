// The arrow keys among a window's push buttons: left and right go to the previous and
// next one in the tab order, up and down to the one above or below.
#pragma once

#include "platform/x11/widgets.h"

namespace tolvex::x11 {

// For an arrow key on the button that has the focus: asks the platform to move the focus
// (an input, as a click on the other button would move it) and returns true; false for
// any other key.
bool MoveFocusByArrow(PushButton& from, int key);

} // namespace tolvex::x11
