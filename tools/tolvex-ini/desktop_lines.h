// tolvex-ini bindings DESKTOP: the lines that bind every hotkey of the bar's own settings
// file in a desktop's configuration, as a running bar gives them, for when none runs.
#pragma once

#include <string>

// The status to exit with (1, as a host's refusal, for another desktop or a file without
// panels); the lines on standard output, or the reason on standard error.
int PrintDesktopBindingLines(const std::string& desktop);
