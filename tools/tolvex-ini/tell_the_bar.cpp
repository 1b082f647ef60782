// Telling a running bar of a change that it shows or that changes its hotkeys.
#include "tools/tolvex-ini/tell_the_bar.h"
#include "hotkeys/hotkeys.h"
#include "platform/control/control.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/profile.h"
#include "settings/settings_schema.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The keys that a running bar shows: its panel count, each panel's name and labels, what
// the tooltips and icons of its buttons say, and whether it stays above other windows.
// Hotkey keys also change the table that the bar's hook matches.
enum class BarKey { None, Shown, Hotkey };

bool NumberedKey(const std::string& key, const char* stem, int least, int most) {
    size_t length = std::strlen(stem);
    if (key.size() <= length || strncasecmp(key.c_str(), stem, length) != 0)
        return false;
    std::string digits = key.substr(length);
    if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int number = std::stoi(digits);
    return digits[0] != '0' && number >= least && number <= most;
}

bool IsKey(const std::string& key, const SettingsKey& plain) {
    return strcasecmp(key.c_str(), plain.name) == 0;
}

bool IsButtonKey(const std::string& key, const SettingsKey& numbered) {
    return NumberedKey(key, numbered.stem, 1, HOTKEY_BUTTONS);
}

BarKey KindOf(const std::string& section, const std::string& key) {
    if (strcasecmp(section.c_str(), DESKTOP_SECTION) == 0)
        return IsKey(key, ALWAYS_ON_TOP_KEY) ? BarKey::Shown : BarKey::None;
    if (strcasecmp(section.c_str(), SYSTEM_SECTION) == 0)
        return IsKey(key, PANEL_COUNT_KEY) ? BarKey::Shown : BarKey::None;
    if (!NumberedKey(section, PANEL_SECTION_STEM, 1, MAX_PANELS))
        return BarKey::None;
    for (const SettingsKey* hotkeyKey : HOTKEY_KEYS)
        if (IsButtonKey(key, *hotkeyKey))
            return BarKey::Hotkey;
    if (IsKey(key, PANEL_NAME_KEY) || IsButtonKey(key, LABEL_KEY))
        return BarKey::Shown;
    for (const SettingsKey* extraKey : BUTTON_EXTRA_KEYS)
        if (IsButtonKey(key, *extraKey))
            return BarKey::Shown;
    return BarKey::None;
}

} // namespace

// A change to the bar's own settings file takes effect at once: a running bar is asked to
// reload; without one, a hotkey change reaches the table file here.
void TellTheBar(const std::string& file, const std::string& section, const std::string& key) {
    BarKey kind = KindOf(section, key);
    if (kind == BarKey::None ||
        tolvex::ProfileHostPath(file) != tolvex::ProfileHostPath(SETTINGS_FILE))
        return;
    std::string error;
    std::string path = control::SocketPath("", control::DisplaySocketName(""), &error);
    bool noHost = true;
    std::optional<control::Reply> reply;
    if (!path.empty())
        reply = control::Ask(path, {"reload", {}, {}}, &error, &noHost);
    if (reply && !reply->ok)
        tolvex::Warn("the running bar did not reload: %s",
                     reply->items.empty() ? "refused" : reply->items[0].c_str());
    else if (!reply && !noHost)
        tolvex::Warn("the running bar did not reload: %s", error.c_str());
    else if (!reply && kind == BarKey::Hotkey)
        SyncHotkeyTableFile();
}
