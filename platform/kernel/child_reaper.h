// The programs that WinExec starts, reaped when they end, however many run, without
// touching the children that other code of the process starts and waits for itself.
#pragma once

#include <sys/types.h>

namespace tolvex {

// Starts `program` with `argv` and `envp` in a session of its own, its input from
// /dev/null, no descriptor above 2, every signal at its default and none blocked. 0 with
// *child set, else the errno of the failed start (an exec error included).
int StartReapedChild(const char* program, char* const argv[], char* const envp[], pid_t* child);

} // namespace tolvex
