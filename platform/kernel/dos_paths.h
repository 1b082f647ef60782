// DOS paths over the host's file system, through the drive map (TOLVEX_DRIVES).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvex {

struct DriveMapping {
    char letter;          // lower case
    std::string hostRoot; // absolute, without a trailing slash except for "/"
};

std::vector<DriveMapping> DriveMap(); // sorted by letter

// "c:\src\a.txt" -> "/src/a.txt" with c=/. A path without a drive is relative to the
// process's current directory; backslashes become slashes. nullopt for an unmapped
// drive or a path that would leave its drive's root.
std::optional<std::string> DosToHostPath(const std::string& dosPath);

// "/src/a.txt" -> "c:\src\a.txt", through the drive with the longest matching root;
// nullopt when no drive holds the path.
std::optional<std::string> HostToDosPath(const std::string& hostPath);

} // namespace tolvex
