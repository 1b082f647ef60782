// What a program tells its user on standard error: one line that starts with the program's
// own name, whichever layer has something to say.
#pragma once

#include <string>
#include <string_view>

namespace tolvex {

// Set once at start, as the user types it ("tolvex-ini"); until then the name the process
// was started by.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// "NAME: " and the text as printf formats it, with a line break, in one write.
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tolvex
