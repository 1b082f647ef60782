// Each started program in a systemd user scope of its own, when the user's service manager
// answers on the session or the user bus: it then outlives the bar, is accounted apart, and
// desktops can tell which application it is. Without a manager the program runs as it
// started, and nothing is said (the trace tells).
#pragma once

#include <string>

namespace tolvex::bus {

// From now on, every program WinExec starts is placed in a scope.
void PlaceStartsInScopes();

// "app-tolvex-NAME-RANDOM.scope", NAME the program's file name as unit names take it.
std::string ScopeUnitName(const std::string& programPath, const std::string& random);
// Characters a unit name cannot hold (and "-", which separates its parts) as \xHH.
std::string UnitNamePart(const std::string& text);

} // namespace tolvex::bus
