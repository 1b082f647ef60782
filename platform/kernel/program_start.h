// What becomes of each program WinExec starts, for the programs around the library: the
// watchers they register add to its environment before it starts (a startup id) and hear
// how it went (a scope for it, a word to the user); the newest start stays readable for
// a caller that asks afterwards (a press from outside).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvex {

struct ProgramStart {
    std::string commandLine;              // as WinExec got it
    std::string program;                  // its first word as written: "xclokc"
    std::string path;                     // the file that runs; empty when none was found
    std::vector<std::string> environment; // NAME=value, added by the watchers
    std::vector<std::string> notes;       // what the watchers did, for the trace
    pid_t pid = 0;                        // the started program; 0 when it did not start
    std::string failure;                  // why not: "no such program on PATH"
};

class StartWatcher {
  public:
    virtual ~StartWatcher() = default;
    // The program was found and starts next.
    virtual void Preparing(ProgramStart& start) { (void)start; }
    // It started (pid) or did not (failure).
    virtual void Finished(const ProgramStart& start) { (void)start; }
};

// Watchers are told in the order they were added.
void AddStartWatcher(StartWatcher* watcher);
void RemoveStartWatcher(StartWatcher* watcher);

// The starts since the process began (each WinExec is one), and the newest of them.
uint64_t StartCount();
const ProgramStart& NewestStart();

// For WinExec: a new start of that command line becomes the newest; then how it ends.
ProgramStart& BeginStart(const char* commandLine);
void PrepareStart(ProgramStart& start);
void FinishStart(ProgramStart& start);

// With TOLVEX_TRACE_LAUNCH set (neither empty nor 0), a line on standard error for each
// thing a start did: `tolvex: launch "xclock": ...`.
bool TracingLaunches();
void TraceLaunch(const ProgramStart& start, const std::string& what);

// TOLVEX_LAUNCH_FEEDBACK=off: no startup notification and no activation token.
bool LaunchFeedbackOff();

void ResetStartsForTests();

} // namespace tolvex
