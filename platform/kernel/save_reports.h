// Settings that could not be saved are told, never dropped in silence: one line when a run
// of failures of a file begins (and when its reason changes), one when the file is saved
// again, one for a file that exists but cannot be read, and a watcher that the program sets
// to tell the user on the desktop as well, once for each run of failures.
#pragma once

#include <string>

namespace tolvex {

class SaveWatcher {
  public:
    virtual ~SaveWatcher() = default;
    // A run of failures to save path begins; the changes are kept and tried again.
    virtual void SaveFailing(const std::string& path, const std::string& reason) = 0;
};

void SetSaveWatcher(SaveWatcher* watcher); // null: none

// What the platform's own flushes found, for each file they tried.
void ReportSaveFailed(const std::string& path, const std::string& reason);
void ReportSaved(const std::string& path);
void ReportUnreadable(const std::string& path, const std::string& reason);

// The line of a failed save, as a reply or a message shows it.
std::string SaveFailureText(const std::string& path, const std::string& reason);

// At the end: changes of path that never reached it.
void ReportUnsavedAtEnd(const std::string& path, size_t changes);

} // namespace tolvex
