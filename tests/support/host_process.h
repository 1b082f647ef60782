// Programs that tests run beside themselves: one run to its end, or a host whose script
// comes from a pipe that stays open while the test drives it from outside.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

using Environment = std::map<std::string, std::string>; // set in the child, over ours

struct ProgramRun {
    int status = -1; // exit status; -1 when a signal ended it or it outlived its time
    std::string out, err;
};

// Runs the program to its end, in directory unless that is empty; one that outlives its
// time is killed.
ProgramRun RunProgram(const std::vector<std::string>& argv, const Environment& env = {},
                      int timeoutSeconds = 30, const std::string& directory = "");

class HostProcess {
  public:
    // Standard output and error go to files in folder; standard input is a pipe.
    HostProcess(const std::vector<std::string>& argv, const Environment& env,
                const std::string& folder);
    ~HostProcess(); // kills the program if it still runs
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    void Send(const std::string& lines);
    void CloseInput();
    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the end: the exit status, or nullopt when a signal ended it or it outlived
    // the time (it is killed then).
    std::optional<int> Wait(int timeoutSeconds = 30);
    std::string Output() const;
    std::string Errors() const;
    // Waits until the output holds text at least count times.
    bool WaitForOutput(const std::string& text, int count = 1, int timeoutSeconds = 30) const;

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool reaped_ = false;
    std::optional<int> status_;
    std::string outPath_, errPath_;
};
