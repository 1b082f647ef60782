// Process-wide services of the platform's kernel layer.
#pragma once

namespace tolvex {

// Flushes what must reach the disk and ends the process with status.
[[noreturn]] void PlatformExit(int status);

// The kernel's parts of putting the platform back as a new process has it, one per area
// (with ResetProfilesForTests). For tests only.
void ResetMemoryForTests();
void ResetModulesForTests();

} // namespace tolvex
