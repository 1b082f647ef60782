// What this test process holds: its children and its open descriptors, for checks that a
// piece of work leaves none behind.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Processes whose parent is this one, running or not yet reaped.
int ChildProcessCount();

// The ids of the children of parent (this process by default) that run the program of that
// name (the kernel keeps 15 bytes of it).
std::vector<pid_t> ChildProcessIds(const std::string& name, pid_t parent = 0);

// Descriptors this process has open.
int OpenDescriptorCount();
