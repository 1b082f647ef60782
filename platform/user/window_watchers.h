// Parts of the platform that follow which dialogs are open (a keystroke source lifts its
// key bindings while the hotkey capture dialog is open), told beside the display.
#pragma once

#include <string>

namespace tolvex {

using TopLevelWatcher = void (*)(const std::string& templateName, bool opened, void* context);

void WatchTopLevelWindows(TopLevelWatcher watcher, void* context);
void UnwatchTopLevelWindows(TopLevelWatcher watcher, void* context);

// For the window table: a top-level window was made or has gone.
void TellTopLevelWatchers(const std::string& templateName, bool opened);

} // namespace tolvex
