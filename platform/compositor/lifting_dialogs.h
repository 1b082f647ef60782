// The dialogs that lift a keystroke source's bindings while they are open: with the
// configuration dialog open the library's hook is off, and the hotkey capture dialog in
// it must see every combination, so the keys go where they go under X11 until it closes.
#pragma once

#include <string>

namespace tolvex::compositor {

inline bool LiftsBindings(const std::string& templateName) {
    return templateName == "CUSTOMDLG" || templateName == "PROGHOT";
}

} // namespace tolvex::compositor
