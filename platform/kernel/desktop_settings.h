// Settings of our own that the desktop display keeps in the settings file, in the section
// DESKTOP_SECTION of the settings schema: where the bar was left and whether it stays above
// other windows.
#pragma once

#include <optional>
#include <string>

namespace tolvex {

// The bar's top-left corner, as an offset from the top-left corner of the monitor it was
// left on, so that it comes back on that monitor wherever the monitors are laid out.
struct BarPlace {
    std::string monitor; // RandR monitor name; empty when the screen has no monitors
    int x = 0;
    int y = 0;
    bool operator==(const BarPlace&) const = default;
};

// Nothing when no place was saved yet (a first start) or a saved value is not a number.
std::optional<BarPlace> ReadBarPlace();
// Goes to the profile cache at once and reaches the disk with the next flush.
void SaveBarPlace(const BarPlace& place);

// "always on top": 1 turns it on; missing or anything else is off.
bool ReadAlwaysOnTop();
void SaveAlwaysOnTop(bool on);

} // namespace tolvex
