// What this test process holds: its children and its open descriptors, for checks that a
// piece of work leaves none behind.
#pragma once

// Processes whose parent is this one, running or not yet reaped.
int ChildProcessCount();

// Descriptors this process has open.
int OpenDescriptorCount();
