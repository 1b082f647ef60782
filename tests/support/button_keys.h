// The keys of one bar button as Tolvex.ini holds them, for tests that write their own
// panels: label, program, fixed arguments, argument mode and hotkey, in the bar's order.
#pragma once

#include <string>

struct ButtonKeys {
    std::string label = "Blank";
    std::string program = "none";
    std::string arguments = "none"; // the fixed arguments
    int argumentMode = 0;           // 0 none, 1 source files, 2 typed line, 3 fixed
    bool hotkeyOn = false;
    int hotkey = 0;    // virtual-key code
    int modifiers = 0; // 1 Alt, 2 Shift, 4 Ctrl
};

// The lines "buttonN=" to "modkeyN=" of button n (1 to 12), each ending in LF.
std::string ButtonKeysText(int n, const ButtonKeys& button);
