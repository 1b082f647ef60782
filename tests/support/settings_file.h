// The settings file as the bar reads it, through the platform's profile calls.
#pragma once

#include <string>

// The key's value in Tolvex.ini of the Windows directory, or "<missing>".
std::string ReadSetting(const std::string& section, const std::string& key);
