// A settings file whose panel 1 buttons each carry a hotkey and start tolvex-stamp, which
// appends a line to the button's own file, and the table file a first run makes of it.
#pragma once

#include "tests/support/file_bytes.h"

#include <string>
#include <vector>

struct HotkeyButton {
    int key;       // virtual-key code
    int modifiers; // 1 Alt, 2 Shift, 4 Ctrl
    std::string output;
};

// Writes Tolvex.ini into windir for buttons 1, 2, ... of panel 1.
void WriteHotkeySettings(const std::string& windir, const std::string& binDir,
                         const std::vector<HotkeyButton>& buttons);
// Runs the host once on the headless display, answering the notice of a missing table
// file, so that tl.tl matches the settings; false when that run fails.
bool MakeHotkeyTableFile(const std::string& windir, const std::string& binDir);
