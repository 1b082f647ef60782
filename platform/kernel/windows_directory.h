// The host directory that serves as the Windows directory (TOLVEX_WINDIR).
#pragma once

#include <string>

namespace tolvex {

// Absolute host path, created if missing.
std::string WindowsDirectoryHostPath();

// A relative setting (TOLVEX_WINDIR, TOLVEX_EXEC_LOG) names a place from the directory the
// program started in, so that a launch that changes the current directory does not move it.
std::string FromStartDirectory(const std::string& path);

} // namespace tolvex
