// One launch a press: a desktop repeats Activated while a shortcut's keys are held and
// sends Deactivated when they are let go.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace tolvex::portal {

class HeldShortcuts {
  public:
    using Clock = std::chrono::steady_clock;

    // True for the Activated that starts a press, false for the repeats of a held one.
    // Until the desktop has sent a Deactivated at all, an Activated after a pause longer
    // than any key repeat starts a press too, so that a desktop that never says a key was
    // let go still fires every press.
    bool Activated(const std::string& id, Clock::time_point now = Clock::now());
    void Deactivated(const std::string& id);
    void Clear(); // a new session: nothing is held

  private:
    std::map<std::string, Clock::time_point> held_; // the last Activated of each
    bool releasesSeen_ = false;
};

} // namespace tolvex::portal
