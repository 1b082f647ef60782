// Process-wide services of the platform's kernel layer.
#pragma once

namespace tolvex {

// The status of a run that would have ended well but leaves changes unsaved.
inline constexpr int kUnsavedChangesStatus = 3;

// Flushes what must reach the disk and ends the process with status; changes that could
// not be saved are named, and a status 0 becomes kUnsavedChangesStatus.
[[noreturn]] void PlatformExit(int status);

// The kernel's parts of putting the platform back as a new process has it, one per area
// (with ResetProfilesForTests). For tests only.
void ResetMemoryForTests();
void ResetModulesForTests();

} // namespace tolvex
