// Settings given by the program, else taken from the environment.
#include "platform/kernel/platform_settings.h"

#include <array>
#include <cstdlib>

namespace tolvex {
namespace {

// Ties a setting to the environment variable that is read when the program gave no value.
struct Setting {
    PlatformSetting setting;
    const char* variable;
};

constexpr Setting kSettings[] = {
    {PlatformSetting::WindowsDirectory, "TOLVEX_WINDIR"},
    {PlatformSetting::Drives, "TOLVEX_DRIVES"},
    {PlatformSetting::ExecLog, "TOLVEX_EXEC_LOG"},
};

// Rows are indexed by the enum's number, so a row out of place would read another setting's
// variable; this stops the build instead.
constexpr bool InTheEnumsOrder() {
    for (size_t i = 0; i < std::size(kSettings); ++i)
        if (static_cast<size_t>(kSettings[i].setting) != i)
            return false;
    return true;
}
static_assert(InTheEnumsOrder(), "a setting's row is found by its number");

// An empty optional means never given, which differs from a given empty string.
std::array<std::optional<std::string>, std::size(kSettings)>& Given() {
    static std::array<std::optional<std::string>, std::size(kSettings)> given;
    return given;
}

size_t IndexOf(PlatformSetting setting) {
    return static_cast<size_t>(setting);
}

} // namespace

void GivePlatformSetting(PlatformSetting setting, std::string value) {
    Given()[IndexOf(setting)] = std::move(value);
}

std::optional<std::string> PlatformSettingValue(PlatformSetting setting) {
    // A given value wins even when it is empty; otherwise the environment is asked afresh on each
    // call.
    if (const std::optional<std::string>& given = Given()[IndexOf(setting)])
        return given;
    if (const char* value = std::getenv(kSettings[IndexOf(setting)].variable))
        return std::string(value);
    return std::nullopt;
}

void ResetPlatformSettingsForTests() {
    Given() = {};
}

} // namespace tolvex
