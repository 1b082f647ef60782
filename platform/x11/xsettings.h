// The XSETTINGS manager's list of settings (the _XSETTINGS_SETTINGS property of the owner
// of _XSETTINGS_Sn): read here alone, on any bytes the manager left there.
#pragma once

#include <cstddef>
#include <string>

namespace tolvex::x11 {

// The value of the string setting of that name, the first if several; "" when the list
// has none or breaks off before it.
std::string XSettingsString(const unsigned char* data, size_t size, const std::string& wanted);

} // namespace tolvex::x11
