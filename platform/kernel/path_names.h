// The folder and the last name of a host path, one rule for every part that splits one.
#pragma once

#include <string>

namespace tolvex {

// "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

} // namespace tolvex
