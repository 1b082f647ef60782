// Process-wide services of the platform.
#pragma once

namespace tolvex {

// Flushes what must reach the disk and ends the process with status.
[[noreturn]] void PlatformExit(int status);

// Puts the whole platform back as a new process has it: no windows, modules, hooks,
// posted messages, memory blocks, cached profiles or display. For tests only.
void ResetPlatformForTests();

// The parts that ResetPlatformForTests calls, one per area (with ResetProfilesForTests).
void ResetMemoryForTests();
void ResetModulesForTests();
void ResetWindowsForTests();
void ResetKeyboardForTests();

} // namespace tolvex
