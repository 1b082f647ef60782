// The processor time another process has used, for checks that it sits idle.
#pragma once

#include <optional>
#include <sys/types.h>

// Seconds of processor time (user and system) the process has used so far; empty once it
// is gone.
std::optional<double> ProcessorSeconds(pid_t pid);
