// The menu a push button with extras opens on a right click. The choice goes to the inbox
// and so through the message loop, as a click does.
#pragma once

#include "platform/user/button_extras.h"
#include "platform/x11/widgets.h"

#include <functional>
#include <vector>

namespace tolvex::x11 {

// Told when a button's menu opens (its lines) and when it closes (null), so that the
// windows' published texts say what is on the screen.
using MenuWatcher = std::function<void(const Identity& who, const std::vector<MenuLine>* lines)>;
void WatchButtonMenus(MenuWatcher watcher);

// Shows the menu at the pointer and waits until it closes.
void OpenButtonMenu(PushButton& button);

} // namespace tolvex::x11
