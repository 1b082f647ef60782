// The folder that holds the settings files must be the user's alone to change: in a folder
// that other users may write (without the sticky bit) and that is not the user's own,
// anyone can plant a link or replace a file, and the bar would run what they put there.
#pragma once

#include <string>

namespace tolvex {

// True for a folder the user may trust (or one that does not exist yet); else false and
// *why names the folder and says why it is refused.
bool SettingsFolderIsSafe(const std::string& folder, std::string* why);

} // namespace tolvex
