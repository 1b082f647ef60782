/*
 * Keeps one program-wide list of callback and context pairs and calls them in registration order.
 */
#include "platform/user/window_watchers.h"

#include <utility>
#include <vector>

namespace tolvex {
namespace {

using Watcher = std::pair<TopLevelWatcher, void*>;

std::vector<Watcher>& Watchers() {
    static std::vector<Watcher> watchers;
    return watchers;
}

} // namespace

void WatchTopLevelWindows(TopLevelWatcher watcher, void* context) {
    // Registering a pair again moves it to the end, so it is told once.
    UnwatchTopLevelWindows(watcher, context);
    Watchers().emplace_back(watcher, context);
}

void UnwatchTopLevelWindows(TopLevelWatcher watcher, void* context) {
    std::erase(Watchers(), Watcher{watcher, context});
}

// A watcher may unwatch itself while it is told.
void TellTopLevelWatchers(const std::string& templateName, bool opened) {
    // Walking a copy keeps the iterators valid when a watcher changes the list.
    std::vector<Watcher> now = Watchers();
    for (const Watcher& watcher : now)
        watcher.first(templateName, opened, watcher.second);
}

} // namespace tolvex
