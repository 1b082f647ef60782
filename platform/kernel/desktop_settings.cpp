#include "platform/kernel/desktop_settings.h"

#include "platform/win16.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tolvex {
namespace {

constexpr char kFile[] = "Tolvex.ini";

std::string Read(const char* key) {
    char value[64] = "";
    GetPrivateProfileString(kDesktopSection, key, "", value, sizeof value, kFile);
    return value;
}

std::optional<int> ReadNumber(const char* key) {
    std::string text = Read(key);
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || number < -1000000 || number > 1000000)
        return std::nullopt;
    return int(number);
}

} // namespace

std::optional<BarPlace> ReadBarPlace() {
    std::optional<int> x = ReadNumber("barx");
    std::optional<int> y = ReadNumber("bary");
    if (!x || !y)
        return std::nullopt;
    char monitor[256] = "";
    GetPrivateProfileString(kDesktopSection, "barmonitor", "", monitor, sizeof monitor, kFile);
    return BarPlace{monitor, *x, *y};
}

void SaveBarPlace(const BarPlace& place) {
    WritePrivateProfileString(kDesktopSection, "barmonitor", place.monitor.c_str(), kFile);
    WritePrivateProfileString(kDesktopSection, "barx", std::to_string(place.x).c_str(), kFile);
    WritePrivateProfileString(kDesktopSection, "bary", std::to_string(place.y).c_str(), kFile);
}

bool ReadAlwaysOnTop() {
    return Read(kAlwaysOnTopKey) == "1";
}

void SaveAlwaysOnTop(bool on) {
    WritePrivateProfileString(kDesktopSection, kAlwaysOnTopKey, on ? "1" : "0", kFile);
}

} // namespace tolvex
