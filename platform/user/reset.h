// Putting the whole platform back as a new process has it, for tests.
#pragma once

namespace tolvex {

// No windows, modules, hooks, posted messages, memory blocks, cached profiles, settings given
// or display.
void ResetPlatformForTests();

// The user layer's parts of it, one per area.
void ResetWindowsForTests();
void ResetKeyboardForTests();

} // namespace tolvex
