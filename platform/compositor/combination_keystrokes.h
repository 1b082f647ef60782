// One hotkey combination as keystrokes through the platform's hook chain, for sources
// that learn of a whole combination at once (a compositor's binding, tolvex-ctl key).
#pragma once

#include "platform/compositor/key_names.h"

namespace tolvex {

// The combination's modifiers are pressed (those not already held), the key is pressed
// and let go, and the modifiers let go again, so that the hook, which acts on the
// release with the modifiers held, sees it once. No window receives the keystrokes.
void DeliverCombination(compositor::Combo combo);

} // namespace tolvex
