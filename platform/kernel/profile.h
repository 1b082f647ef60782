// The private profile cache, as the rest of the platform drives it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvex {

// Checks every cached profile against its file's identity (inode, size, mtime) and
// reloads the ones that changed on disk; writes not yet flushed are kept over it.
// The message loop calls it once for each input it delivers.
void ProfileRevalidate();

// Writes every changed profile to disk as a complete new file (temporary file, fsync,
// rename), under the settings lock of its folder, merged with what other writers put in
// the file since it was read. The message loop calls it before it waits for input, and it
// puts the table files written through handles since in place. Returns false when a file
// could not be written; its changes stay in memory, the failure is told on standard error
// (save_reports.h) and the next flush tries again.
bool ProfileFlush();
// The same, waiting the whole time for a lock that a stuck writer holds.
bool ProfileFlushBeforeExit();
// Names every file with changes that never reached it, and how many; their total.
size_t ReportUnsavedProfiles();
// The same total, without a word, safe to read in a signal handler.
size_t UnsavedChangesNow();

// Host path of a profile named the way GetPrivateProfileString names it (a bare name
// lives in the Windows directory).
std::string ProfileHostPath(const std::string& fileName);

// Listing, for tools.
std::vector<std::string> ProfileSections(const std::string& fileName);
std::vector<std::string> ProfileKeys(const std::string& fileName, const std::string& section);

void ResetProfilesForTests(); // forgets every cached profile without writing it

} // namespace tolvex
