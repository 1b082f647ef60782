// The host directory that serves as the Windows directory (TOLVEX_WINDIR).
#pragma once

#include <string>

namespace tolvex {

// Absolute host path, created if missing.
std::string WindowsDirectoryHostPath();

} // namespace tolvex
