// The settings lock of a folder: an exclusive flock on a small file of our own there
// (SETTINGS_LOCK_FILE), taken by every writer of a profile or a table file in that folder. The
// settings files themselves are replaced by rename, so they cannot carry the lock. The
// lock file also counts the writes made under it, so that a writer can tell that a file
// changed even when its new identity happens to equal the old one.
#pragma once

#include <cstdint>
#include <string>

namespace tolvex {

// How long a writer waits for a lock that another process holds, unless
// TOLVEX_LOCK_WAIT_MS gives another time in milliseconds.
constexpr int kSettingsLockWaitMs = 5000;

class SettingsLock {
  public:
    // Waits for the lock of folder. A lock that timed out once is then tried without
    // waiting until it is had again, so that a stuck writer does not stall every input;
    // patient waits the whole time all the same (for the last flush before exit).
    explicit SettingsLock(const std::string& folder, bool patient = false);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool held() const { return held_; }
    const std::string& problem() const { return problem_; } // why not, when not held
    bool timedOut() const { return timedOut_; }             // waited the whole time in vain

    // The count of writes made under the lock, and one more for the write about to be made.
    uint64_t Writes() const;
    uint64_t CountWrite();

  private:
    std::string folder_;
    bool held_ = false;
    bool timedOut_ = false;
    std::string problem_;
};

// The count as a reader sees it without the lock; 0 when there is no lock file.
uint64_t SettingsWritesUnlocked(const std::string& folder);

std::string SettingsLockPath(const std::string& folder);
void SetSettingsLockWaitForTests(int milliseconds);

} // namespace tolvex
