// What this test process holds: its children and its open descriptors, for checks that a
// piece of work leaves none behind; signals sent only to its own children; and the
// processor time any process has used.
#pragma once

#include <optional>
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

// Whether pid is a child of this process, running or not yet reaped. 0, -1 and 1 never
// are: kill would take them for our process group, every process, or init.
bool IsOwnChild(pid_t pid);

// Seconds of processor time (user and system) the process has used so far; empty once it
// is gone. For checks that a process sits idle.
std::optional<double> ProcessorSeconds(pid_t pid);

// A child of this process that has not ended yet.
bool IsRunningChild(pid_t pid);

// The process id on the first line of a file, once the line is whole; none for anything
// else (an empty file, a line end alone, a word that is not a number, 0 or 1).
std::optional<pid_t> PidInFile(const std::string& path);

// Sends the signal only to a child of this process; false, sending nothing, otherwise.
bool SignalOwnChild(pid_t pid, int signal);

// Orphans of our children become our children while the object lives, so that a test
// may check and end a program that outlived the one that started it.
class AdoptingOrphans {
  public:
    AdoptingOrphans();
    ~AdoptingOrphans();
    AdoptingOrphans(const AdoptingOrphans&) = delete;
    AdoptingOrphans& operator=(const AdoptingOrphans&) = delete;

  private:
    int before_ = 0;
};
