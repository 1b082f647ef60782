// Running a shell command from a test: its output and its exit status.
#pragma once

#include <string>

struct CommandResult {
    int status = -1;    // the exit status; -1 when it did not exit normally
    std::string output; // standard output and standard error together
};

CommandResult RunShellCommand(const std::string& command);

// A word that the shell takes literally, whatever it holds.
std::string ShellQuoted(const std::string& word);
