// tolvex-ini app: a bar button programmed from an installed application's desktop entry.
#pragma once

#include <string>

// One line on standard error and the status to end with: 0 done, 1 the entry was refused,
// 2 bad usage or a settings file that cannot take it.
int ProgramFromApp(const std::string& file, const std::string& panel, const std::string& button,
                   const std::string& idOrPath);
