/*
 * Asks the profile call for one key, with a 256-byte buffer that cuts longer values short.
 */
#include "tests/support/settings_file.h"

#include "platform/win16.h"

std::string ReadSetting(const std::string& section, const std::string& key) {
    char value[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "<missing>", value, sizeof value,
                            "Tolvex.ini");
    return value;
}
