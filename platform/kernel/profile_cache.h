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
void EditProfile(CachedProfile& profile, ProfileEdit edit, std::string_view section,
                 std::string_view key, std::string_view value);

// For tools that must report trouble: empty when the file could be read (or is missing),
// else why not.
std::string ProfileReadProblem(const std::string& fileName);

// Flushes one profile; on failure error says why.
bool FlushProfile(const std::string& fileName, std::string* error);

} // namespace tolvex
