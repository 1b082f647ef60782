/*
 * Turns one combination into key presses and releases, reading the current key state to decide
 * which modifiers it has to supply itself.
 */
#include "platform/compositor/combination_keystrokes.h"
#include "platform/user/message_loop.h"

#include <vector>

namespace tolvex {
namespace {

using namespace compositor;

struct ModifierKey {
    uint16_t bit;
    WORD virtualKey;
};
constexpr ModifierKey kModifierKeys[] = {{kCtrl, 0x11}, {kAlt, 0x12}, {kShift, 0x10}};

} // namespace

void DeliverCombination(Combo combo) {
    std::vector<WORD> pressed;
    for (const ModifierKey& modifier : kModifierKeys) {
        // A negative GetKeyState means the key is down; such a modifier is not added to pressed,
        // so the loop below does not release it.
        if ((combo.modifiers & modifier.bit) && GetKeyState(modifier.virtualKey) >= 0) {
            DeliverKeystroke(modifier.virtualKey, true, true);
            pressed.push_back(modifier.virtualKey);
        }
    }
    DeliverKeystroke(combo.key, true, true);
    DeliverKeystroke(combo.key, false, true);
    for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
        DeliverKeystroke(*key, false, true);
}

} // namespace tolvex
