// The platform's settings that a program may give it in place of the environment: the
// Windows directory, the drive map and the launch log. A value given wins over its
// variable; without one the variable is read, as a user sets it.
#pragma once

#include <optional>
#include <string>

namespace tolvex {

enum class PlatformSetting { WindowsDirectory, Drives, ExecLog };

// Given once at start, before the platform first reads the setting; the environment stays
// as it was, so the programs a launch starts do not inherit it.
void GivePlatformSetting(PlatformSetting setting, std::string value);
// The value given, else the variable's (empty when it is set empty), else nothing.
std::optional<std::string> PlatformSettingValue(PlatformSetting setting);

// Forgets every value given, as a new process starts. For tests only.
void ResetPlatformSettingsForTests();

} // namespace tolvex
