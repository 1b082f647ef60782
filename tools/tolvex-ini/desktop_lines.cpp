/*
 * Prints the lines that bind the bar's hotkeys in a desktop's configuration, working from the
 * settings instead of a running bar. The panel count and the hotkey table are loaded into the
 * shared g_state, the enabled entries are copied out, and DesktopBindingLines turns the copies
 * into text. The scratch buffers must exist before the count is read, and they are released before
 * any result is judged.
 */
#include "tools/tolvex-ini/desktop_lines.h"
#include "core/core.h"
#include "core/scratch_buffers.h"
#include "hotkeys/hotkeys.h"
#include "platform/compositor/desktop_bindings.h"
#include "platform/kernel/messages.h"
#include "settings/settings_schema.h"

#include <cstdio>

namespace {

using tolvex::compositor::EnabledHotkey;

// The library's own table, rebuilt from the settings in memory: the table file stays as
// it is.
std::vector<EnabledHotkey> HotkeysOfTheSettings() {
    std::vector<EnabledHotkey> hotkeys;
    // The cap keeps a larger count from reading past the end of the table.
    const int panels = g_state.panelCount < MAX_PANELS ? g_state.panelCount : int{MAX_PANELS};
    for (int panel = 1; panel <= panels; ++panel) {
        // Panels count from 1 in the table but buttons from 0, so the entry [2][0] becomes panel
        // 2, button 1.
        for (int button = 0; button < HOTKEY_BUTTONS; ++button) {
            const HotkeyEntry& entry = g_state.HotkeyTable[panel][button];
            if (entry.enabled != 0)
                hotkeys.push_back(
                    {panel, button + 1, {entry.key, uint16_t(entry.modifiers & MODIFIER_BITS)}});
        }
    }
    return hotkeys;
}

} // namespace

int PrintDesktopBindingLines(const std::string& desktop) {
    if (!AllocateScratchBuffers()) {
        tolvex::Warn("out of memory");
        return 2;
    }
    const bool counted = ReadPanelCountText(g_state.valueBuffer);
    if (counted) {
        g_state.panelCount = TakePanelCount(g_state.valueBuffer);
        BuildHotkeyTable();
    }
    // Without a count the table was not built, so it is not read.
    std::vector<EnabledHotkey> hotkeys =
        counted ? HotkeysOfTheSettings() : std::vector<EnabledHotkey>{};
    ReleaseScratchBuffers();
    if (!counted) {
        tolvex::Warn("the settings file has no panel count ([%s] %s)", SYSTEM_SECTION,
                     PANEL_COUNT_KEY.name);
        return 1;
    }
    std::optional<std::vector<std::string>> lines =
        tolvex::compositor::DesktopBindingLines(desktop, hotkeys);
    if (!lines) {
        tolvex::Warn("DESKTOP must be sway, hyprland or gnome");
        return 1;
    }
    for (const std::string& line : *lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
