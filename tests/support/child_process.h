// Programs run as children of a test: programs of the build found by name, a child run to
// its end with its output, and a child started in the background and stopped later.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

std::string BinPath(const std::string& name);    // a program or library of the build
std::string FindOnPath(const std::string& name); // "" when no such program is on PATH

struct ChildResult {
    bool exited = false;
    int status = -1;    // exit status when exited
    int signal = 0;     // signal that ended it otherwise
    std::string output; // standard output and error together
};

struct ChildOptions {
    std::map<std::string, std::string> env; // set in the child
    bool dropPrivileges = false;            // as root, run as nobody so that file modes apply
    bool fullDisk = false; // preload the shim (tolvex-enospc.so) that fails writes with ENOSPC
    std::string input;     // standard input
    std::string directory; // working directory; empty: unchanged
    int timeoutSeconds = 120;
};

// Runs a program and waits for it; a child that outlives its time is killed.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options);

// Reads fd to its end; a child that outlives the time is killed and *killed set.
std::string DrainWithTimeout(int fd, pid_t pid, int timeoutSeconds, bool* killed);
// Waits for the child and fills in how it ended.
void WaitForChild(pid_t pid, ChildResult& result);

// Starts a program in the background, standard input from /dev/null and its output
// appended to outputFile (unchanged when empty); keepFd, if not -1, becomes its fd 3.
// Returns its process id, or 0 when it cannot start.
pid_t SpawnProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                   int keepFd = -1);
// The first line a starting program writes to fd (its display number, its address), without
// the newline; empty when none comes within ten seconds.
std::string ReadFirstLine(int fd);
// Asks the child to end, and kills it when it has not within two seconds.
void StopProgram(pid_t pid);
