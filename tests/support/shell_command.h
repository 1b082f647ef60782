// Shell command lines run from a test, and words quoted for them.
#pragma once

#include "tests/support/child_process.h"

#include <string>

// Runs the line with /bin/sh and waits for it; its output is standard output and error.
ChildResult RunShellCommand(const std::string& command);

// A word that the shell takes literally, whatever it holds.
std::string ShellQuoted(const std::string& word);
