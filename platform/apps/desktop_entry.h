// Installed applications as bar buttons: a desktop entry, read through GIO's
// GDesktopAppInfo, turned into what "Set INI" would write for a button.
#pragma once

#include "platform/apps/button_settings.h"

#include <optional>
#include <string>

namespace tolvex::apps {

// A path names a desktop entry file by its ending.
bool IsDesktopEntryPath(const std::string& path);

// idOrPath: an application id ("firefox-esr", "org.gnome.Calculator", ".desktop" may
// follow) looked up in the applications folders, or a path to a .desktop file. Nothing,
// with the reason in one line in *refusal, for an entry that is hidden, not shown in menus,
// whose TryExec program is missing, that is not an application, or whose command the bar
// cannot hold.
std::optional<ButtonProgram> ProgramFromDesktopEntry(const std::string& idOrPath,
                                                     std::string* refusal);

} // namespace tolvex::apps
