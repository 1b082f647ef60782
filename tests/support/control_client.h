// tolvex-ctl, the control socket's client, run to its end from a test.
#pragma once

#include "tests/support/host_process.h"

#include <string>
#include <vector>

// Runs tolvex-ctl of the build with the words (options first, then the command).
ProgramRun RunTolvexCtl(const std::vector<std::string>& words, const Environment& env = {});
