// tolvex-host on the headless display reading its script from a pipe, so that a test can
// act between its lines and read what it printed so far.
#pragma once

#include "tests/support/child_process.h"

#include <string>
#include <sys/types.h>

class InteractiveHost {
  public:
    InteractiveHost(const std::string& windir, const std::string& execLog,
                    const std::string& directory);
    ~InteractiveHost();
    InteractiveHost(const InteractiveHost&) = delete;
    InteractiveHost& operator=(const InteractiveHost&) = delete;

    void Send(const std::string& lines);
    // Waits until the output holds text at least count times; false after the timeout.
    bool WaitFor(const std::string& text, int count = 1, int timeoutSeconds = 30);
    ChildResult Finish(); // ends the script and waits
    const std::string& Output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    std::string output_;
};
