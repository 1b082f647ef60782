// The bindings that make the table's hotkeys fire under the compositor on the keys that
// fire them under X11: every combination of an entry's modifiers held with others, the
// keys of the typing block by keycode through the keyboard layout rules, the other keys by
// keysym name; combinations the user binds are left to the user.
#pragma once

#include "platform/compositor/compositor_keymap.h"
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/compositor/sway_config.h"

#include <string>
#include <vector>

namespace tolvex::compositor {

struct LeftCombination {
    EnabledHotkey hotkey;
    std::string combo; // as the hotkey's keys are named: "Shift+F9", "Ctrl+Mod1+q"
    std::string why;
};

struct BindingPlan {
    std::vector<SwayBinding> bindings; // each once, the table's order
    std::vector<LeftCombination> left;
};

BindingPlan PlanBindings(const std::vector<EnabledHotkey>& hotkeys, const CompositorLayout& layout,
                         const std::vector<UserBinding>& user);

// Whether the user binds the same keys as the binding, by keysym or by keycode.
bool UserBinds(const std::vector<UserBinding>& user, const SwayBinding& binding,
               const CompositorLayout& layout);

} // namespace tolvex::compositor
