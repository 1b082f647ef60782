// Why a program cannot start, in words that tell the user what to change.
#pragma once

#include <string>

namespace tolvex {

// Why the file at path cannot run, from what the file system says of it (it is missing, a
// directory, not executable, behind a folder we may not enter); empty when it can.
std::string UnrunnableReason(const std::string& path);

// Why starting path failed with the error the start reported (errno): a script without an
// interpreter, one whose interpreter is missing, a file we may not run.
std::string StartErrorReason(int error, const std::string& path);

} // namespace tolvex
