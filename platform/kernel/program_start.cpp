// The starts' watchers, the newest start and the trace of each.
#include "platform/kernel/program_start.h"
#include "platform/kernel/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tolvex {
namespace {

struct Starts {
    std::vector<StartWatcher*> watchers;
    uint64_t count = 0;
    ProgramStart newest;
};

// The static is built on the first call, so a watcher can register from another file's static
// initializer.
Starts& TheStarts() {
    static Starts starts;
    return starts;
}

// Every part gets a leading separator, so notes "a" and "b" give "; a; b", which follows the pid
// directly, and no notes give an empty string.
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += "; " + part;
    return text;
}

} // namespace

void AddStartWatcher(StartWatcher* watcher) {
    // A null or an already listed watcher is ignored, so a second add does not make it hear a
    // start twice.
    if (watcher && !std::count(TheStarts().watchers.begin(), TheStarts().watchers.end(), watcher))
        TheStarts().watchers.push_back(watcher);
}

void RemoveStartWatcher(StartWatcher* watcher) {
    std::erase(TheStarts().watchers, watcher);
}

uint64_t StartCount() {
    return TheStarts().count;
}

const ProgramStart& NewestStart() {
    return TheStarts().newest;
}

// The reference is to the one shared record, which the next call clears and fills again; a caller
// that needs an earlier start must copy it.
ProgramStart& BeginStart(const char* commandLine) {
    Starts& starts = TheStarts();
    ++starts.count;
    starts.newest = ProgramStart{};
    starts.newest.commandLine = commandLine;
    return starts.newest;
}

// A watcher may add or remove watchers while it is told: the list is copied first.
void PrepareStart(ProgramStart& start) {
    std::vector<StartWatcher*> watchers = TheStarts().watchers;
    for (StartWatcher* watcher : watchers)
        watcher->Preparing(start);
}

// The trace line goes out before the watchers are told, and its notes are those gathered by then.
void FinishStart(ProgramStart& start) {
    if (start.pid)
        TraceLaunch(start, "started " + start.path + " as pid " + std::to_string(start.pid) +
                               Joined(start.notes));
    else
        TraceLaunch(start, "not started: " + start.failure);
    std::vector<StartWatcher*> watchers = TheStarts().watchers;
    for (StartWatcher* watcher : watchers)
        watcher->Finished(start);
}

bool TracingLaunches() {
    const char* trace = std::getenv("TOLVEX_TRACE_LAUNCH");
    // Just the exact text "0" or an empty value turns tracing off; "00" or "off" leaves it on.
    return trace && *trace && std::strcmp(trace, "0") != 0;
}

void TraceLaunch(const ProgramStart& start, const std::string& what) {
    if (TracingLaunches())
        Warn("launch \"%s\": %s", start.program.c_str(), what.c_str());
}

bool LaunchFeedbackOff() {
    const char* feedback = std::getenv("TOLVEX_LAUNCH_FEEDBACK");
    return feedback && std::strcmp(feedback, "off") == 0;
}

void ResetStartsForTests() {
    TheStarts() = Starts{};
}

} // namespace tolvex
