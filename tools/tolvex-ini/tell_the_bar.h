// What tolvex-ini does after it changed a setting, so that a running bar sees it at once.
#pragma once

#include <string>

// After a change of a key that the bar shows or a hotkey key in the bar's own settings
// file: a running bar is asked to reload; without one, a hotkey change is written to the
// table file here. Other keys and other files: nothing.
void TellTheBar(const std::string& file, const std::string& section, const std::string& key);
