// Whole-file replacement that a crash or a full disk cannot leave half done.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace tolvex {

// Writes bytes to a temporary file beside path, syncs it and renames it over path (the
// target of a symbolic link, when path is one). The old file keeps its permissions. On
// failure the old file is untouched, errno tells why and false comes back. written, when
// given, receives the status of the new file.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           struct stat* written = nullptr);

} // namespace tolvex
