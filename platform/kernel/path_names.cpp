/*
 * Splits a host path at its last slash, as text only, without touching the disk.
 */
#include "platform/kernel/path_names.h"

namespace tolvex {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "a/b/" gives an empty name.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tolvex
