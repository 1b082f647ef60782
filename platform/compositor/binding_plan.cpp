#include "platform/compositor/binding_plan.h"

#include <algorithm>
#include <set>

namespace tolvex::compositor {
namespace {

// Letters, digits and the punctuation of the typing block follow the key's place and the
// layout; every other key is its keysym wherever it lies.
bool BoundByKeycode(uint16_t key) {
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
           (key >= 0xBA && key <= 0xC0) || (key >= 0xDB && key <= 0xDF) || key == 0xE2;
}

std::vector<std::string> OurModifiers(uint16_t modifiers) {
    std::vector<std::string> names;
    for (auto [bit, name] : ModifierSpelling{"ctrl", "mod1", "shift"}.Words())
        if (modifiers & bit)
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool SameKeys(const UserBinding& user, const SwayBinding& ours, const CompositorLayout& layout) {
    if (user.byCode && ours.byCode)
        return user.key == ours.key;
    if (!user.byCode && !ours.byCode) {
        uint32_t a = KeysymOfName(user.key), b = KeysymOfName(ours.key);
        return a != 0 && a == b;
    }
    const std::string& name = user.byCode ? ours.key : user.key;
    const std::string& code = user.byCode ? user.key : ours.key;
    uint32_t keysym = KeysymOfName(name);
    return keysym != 0 && !code.empty() &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           code.size() < 6 && layout.KeyCarries(std::stoi(code), keysym);
}

// The key's bindings with these modifiers: by keycode, else by every keysym name the X11
// display gives this key's code (Home and KP_Home). Empty, with the reason, when none.
std::vector<SwayBinding> KeyBindings(uint16_t key, uint16_t modifiers,
                                     const CompositorLayout& layout, std::string* why) {
    std::vector<SwayBinding> bindings;
    const Combo pressed{key, modifiers};
    if (BoundByKeycode(key)) {
        for (int keycode : layout.layout.KeycodesOf(key))
            bindings.push_back({true, std::to_string(keycode), pressed});
        if (bindings.empty())
            *why = "no key of the keyboard layout (" + layout.names + ") gives it";
        return bindings;
    }
    for (const std::string& name : KeysymNames(key))
        bindings.push_back({false, name, pressed});
    if (bindings.empty())
        *why = "the key has no name there";
    return bindings;
}

std::string HotkeyCombo(Combo combo) {
    const std::vector<std::string>& names = KeysymNames(combo.key);
    return SwayCombo(combo.modifiers, names.empty() ? std::to_string(combo.key) : names.front());
}

} // namespace

bool UserBinds(const std::vector<UserBinding>& user, const SwayBinding& binding,
               const CompositorLayout& layout) {
    const std::vector<std::string> modifiers = OurModifiers(binding.pressed.modifiers);
    for (const UserBinding& theirs : user)
        if (theirs.modifiers == modifiers && SameKeys(theirs, binding, layout))
            return true;
    return false;
}

// An entry fires whatever other modifiers are held, so each superset of its modifiers is
// bound; the hook picks the entry that fires from the keys the event delivers.
BindingPlan PlanBindings(const std::vector<EnabledHotkey>& hotkeys, const CompositorLayout& layout,
                         const std::vector<UserBinding>& user) {
    BindingPlan plan;
    std::set<SwayBinding> planned;
    std::set<Combo> left;
    for (const EnabledHotkey& hotkey : hotkeys) {
        for (uint16_t held : FiringModifiers(hotkey.combo.modifiers)) {
            const Combo combo{hotkey.combo.key, held};
            std::string why;
            std::vector<SwayBinding> bindings = KeyBindings(combo.key, held, layout, &why);
            if (bindings.empty() && held == hotkey.combo.modifiers)
                plan.left.push_back({hotkey, HotkeyCombo(combo), why});
            for (const SwayBinding& binding : bindings) {
                if (planned.count(binding))
                    continue;
                if (UserBinds(user, binding, layout)) {
                    if (left.insert(combo).second)
                        plan.left.push_back(
                            {hotkey, HotkeyCombo(combo), "the configuration binds it already"});
                    continue;
                }
                planned.insert(binding);
                plan.bindings.push_back(binding);
            }
        }
    }
    return plan;
}

} // namespace tolvex::compositor
