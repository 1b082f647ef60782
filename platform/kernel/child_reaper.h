// Reaping of the programs that WinExec starts, without touching other children.
#pragma once

#include <sys/types.h>

namespace tolvex {

// Remembers a child so that it is reaped when it ends; false when the table is full.
bool TrackChild(pid_t child);

// Reaps every tracked child that has ended.
void ReapChildren();

} // namespace tolvex
