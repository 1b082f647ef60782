/*
 * Keeps, for each path, the last reason told for a failed save and for a failed read, and warns
 * when a reason differs from the one kept. A failed save opens a run, further failures with the
 * same reason stay silent, and a successful save closes the run. The single watcher hears of the
 * opening of a run, not of later changes of its reason.
 */
#include "platform/kernel/save_reports.h"
#include "platform/kernel/messages.h"

#include <map>

namespace tolvex {
namespace {

struct FileReports {
    std::string failing;    // the reason of the run of failures going on; empty: none
    std::string unreadable; // the reason told of a file that cannot be read
};

// Never destroyed: the flush at exit runs after static objects are gone.
std::map<std::string, FileReports>& reports() {
    static auto* files = new std::map<std::string, FileReports>;
    return *files;
}

SaveWatcher*& watcher() {
    static SaveWatcher* current = nullptr;
    return current;
}

} // namespace

void SetSaveWatcher(SaveWatcher* next) {
    // The pointer is not owned: set another or null before the watcher is destroyed.
    watcher() = next;
}

std::string SaveFailureText(const std::string& path, const std::string& reason) {
    return path + ": cannot save: " + reason + "; the change is kept and saved when possible";
}

void ReportSaveFailed(const std::string& path, const std::string& reason) {
    FileReports& file = reports()[path];
    if (file.failing == reason)
        return;
    // Read before the reason is overwritten below. "disk full" twice, then "permission denied",
    // gives two warnings but one watcher call.
    bool begins = file.failing.empty();
    file.failing = reason;
    Warn("%s", SaveFailureText(path, reason).c_str());
    if (begins && watcher())
        watcher()->SaveFailing(path, reason);
}

void ReportSaved(const std::string& path) {
    // A lookup with find adds no entry for a file that has had no trouble.
    auto it = reports().find(path);
    if (it == reports().end() || it->second.failing.empty())
        return;
    it->second.failing.clear();
    Warn("%s: saved, with the changes kept since the failure", path.c_str());
}

void ReportUnreadable(const std::string& path, const std::string& reason) {
    FileReports& file = reports()[path];
    if (file.unreadable == reason)
        return;
    // An empty reason is stored without a warning, so the same trouble is told again if it comes
    // back.
    file.unreadable = reason;
    if (!reason.empty())
        Warn("%s: cannot read: %s; the defaults are used and nothing is written over it",
             path.c_str(), reason.c_str());
}

void ReportUnsavedAtEnd(const std::string& path, size_t changes) {
    Warn("%s: %zu change%s not saved", path.c_str(), changes, changes == 1 ? "" : "s");
}

} // namespace tolvex
