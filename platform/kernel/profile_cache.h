// The cache of parsed profile files behind the profile calls.
#pragma once

#include "platform/kernel/profile_document.h"

#include <string>

namespace tolvex {

struct CachedProfile;

// The cached profile for a name as the profile calls take it, loaded on first use.
CachedProfile& CachedProfileFor(const char* fileName);

const ProfileDocument& ProfileContent(CachedProfile& profile);
const std::string& ProfilePath(CachedProfile& profile); // empty when no drive holds it

enum class ProfileEdit { Set, RemoveKey, RemoveSection };
// A lasting edit is flushed, and stays pending until a flush succeeds; another (to a file
// that exists but cannot be read) is seen by reads of this process while the file stays so,
// and never written over it.
void EditProfile(CachedProfile& profile, ProfileEdit edit, std::string_view section,
                 std::string_view key, std::string_view value, bool lasting = true);

// For tools that must report trouble: empty when the file could be read (or is missing),
// else why not.
std::string ProfileReadProblem(const std::string& fileName);
bool ProfileReadable(CachedProfile& profile); // or missing
// For a program that starts on the file: its line of a file that cannot be read, said now
// rather than at the first flush.
void ReportUnreadableProfile(const std::string& fileName);

// Empty when a write to the profile could reach its file (checked once per input, without
// writing it), else why not.
std::string ProfileWriteProblem(CachedProfile& profile);

// Flushes one profile, waiting for the settings lock as long as it takes; on failure error
// says why and the changes stay pending.
bool FlushProfile(const std::string& fileName, std::string* error);

} // namespace tolvex
