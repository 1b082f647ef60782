// An Xvfb of the test's own, on a display number it picks itself; it ends with the object.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class PrivateXvfb {
  public:
    PrivateXvfb() = default;
    ~PrivateXvfb();
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    static bool Available(); // Xvfb is on PATH
    // Starts the server with one screen of that size and depth and the further options,
    // its log in logFile; false with the reason in *why.
    bool Start(const std::string& logFile, std::string* why,
               const std::string& screen = "1280x1024x24",
               const std::vector<std::string>& options = {});
    void Stop();
    bool Running() const { return pid_ != 0; }
    const std::string& Display() const { return display_; } // ":N"

  private:
    pid_t pid_ = 0;
    std::string display_;
};
