// What a drag source offers as text/uri-list: one URI a line, comments, CR LF or LF.
#pragma once

#include <string>
#include <vector>

namespace tolvex::x11 {

// The local files of the list, in its order; false, with the reason, when an item is no
// file of this machine or the list holds none.
bool LocalPaths(const std::string& list, std::vector<std::string>& paths, std::string* why);

} // namespace tolvex::x11
