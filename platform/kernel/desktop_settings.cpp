/*
 * Stores the bar's place and the always-on-top flag as text in one section of the settings file,
 * with Read and Write as the shared way in and out. Coordinates also pass through ReadNumber,
 * which turns unusable text into no value.
 */
#include "platform/kernel/desktop_settings.h"

#include "platform/win16.h"
#include "settings/settings_schema.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tolvex {
namespace {

std::string Read(const SettingsKey& key) {
    std::string value(size_t(key.size), '\0');
    GetPrivateProfileString(DESKTOP_SECTION, key.name, key.missing, value.data(), key.size,
                            SETTINGS_FILE);
    // The buffer has key.size bytes however short the value is; without this cut the trailing
    // nulls would stay in the string and a stored "1" would not equal "1".
    value.resize(std::strlen(value.c_str()));
    return value;
}

void Write(const SettingsKey& key, const std::string& value) {
    WritePrivateProfileString(DESKTOP_SECTION, key.name, value.c_str(), SETTINGS_FILE);
}

std::optional<int> ReadNumber(const SettingsKey& key) {
    std::string text = Read(key);
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    // The number must run to the end of the text: "120" gives 120, but "120px" stops at the p and
    // gives nothing. The range limit also lets the cast to int keep the value.
    if (*end != '\0' || errno == ERANGE || number < -1000000 || number > 1000000)
        return std::nullopt;
    return int(number);
}

} // namespace

std::optional<BarPlace> ReadBarPlace() {
    std::optional<int> x = ReadNumber(BAR_X_KEY);
    std::optional<int> y = ReadNumber(BAR_Y_KEY);
    // One unusable coordinate drops the whole place; the monitor name is not checked, since an
    // empty one is valid.
    if (!x || !y)
        return std::nullopt;
    return BarPlace{Read(BAR_MONITOR_KEY), *x, *y};
}

void SaveBarPlace(const BarPlace& place) {
    Write(BAR_MONITOR_KEY, place.monitor);
    Write(BAR_X_KEY, std::to_string(place.x));
    Write(BAR_Y_KEY, std::to_string(place.y));
}

bool ReadAlwaysOnTop() {
    return Read(ALWAYS_ON_TOP_KEY) == "1";
}

void SaveAlwaysOnTop(bool on) {
    Write(ALWAYS_ON_TOP_KEY, on ? "1" : "0");
}

} // namespace tolvex
