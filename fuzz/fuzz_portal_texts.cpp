// What a desktop portal answers in text: the keys it shows for a shortcut, and shortcut
// ids, against the forms we write ourselves. The first two bytes are a combination (key,
// modifiers), the rest the desktop's text.
#include "platform/portal/shortcut_texts.h"

#include <cstdlib>
#include <string>

using namespace tolvex::compositor;
using namespace tolvex::portal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    Combo combo{data[0], uint16_t(data[1] & (kAlt | kShift | kCtrl))};
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    ShowsCombo(text, combo);
    // Our own trigger reads back as the same keys.
    std::string trigger = PreferredTrigger(combo);
    if (!trigger.empty() && !ShowsCombo(trigger, combo))
        std::abort();
    // An id the desktop hands back either names no combination or names one whose id it is.
    if (std::optional<Combo> named = ComboOfShortcutId(text)) {
        if (ComboOfShortcutId(ShortcutId(*named)) != named)
            std::abort();
    }
    return 0;
}
