/*
 * Joins the seven lines from fixed key names, n and the fields as they stand, so n = 3 with the
 * defaults starts with "button3=Blank" and "cmd3=none".
 */
#include "tests/support/button_keys.h"

std::string ButtonKeysText(int n, const ButtonKeys& button) {
    const std::string k = std::to_string(n);
    return "button" + k + "=" + button.label + "\ncmd" + k + "=" + button.program + "\narg" + k +
           "=" + button.arguments + "\nsarg" + k + "=" + std::to_string(button.argumentMode) +
           "\nbhotkey" + k + "=" + (button.hotkeyOn ? "1" : "0") + "\nhotkey" + k + "=" +
           std::to_string(button.hotkey) + "\nmodkey" + k + "=" + std::to_string(button.modifiers) +
           "\n";
}
