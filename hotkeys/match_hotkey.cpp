// MatchHotkey: the first enabled entry, lowest panel and button first, whose key is being
// released with at least its modifiers held. Reads the table and its index only, the
// index made anew after a change of the table: this runs for every keystroke of the system.
#include "hotkeys/hotkeys.h"

namespace {

constexpr DWORD ALT_HELD = 1u << 29;
constexpr DWORD KEY_RELEASED = 1u << 31;

// The key state cannot change during one match, so each modifier key is asked at most
// once, and only when an entry that is enabled and passes the Alt test needs it.
struct HeldKeys {
    int shift = -1; // -1: not asked yet
    int ctrl = -1;
};

bool IsDown(int& known, int virtualKey) {
    if (known < 0) {
        known = GetKeyState(virtualKey) < 0 ? 1 : 0;
    }
    return known == 1;
}

bool Matches(const HotkeyEntry& entry, WPARAM key, DWORD data, HeldKeys& held) {
    if (entry.enabled == 0) {
        return false;
    }
    if ((entry.modifiers & MOD_ALT) && !(data & ALT_HELD)) {
        return false;
    }
    if ((entry.modifiers & MOD_SHIFT) && !IsDown(held.shift, VK_SHIFT)) {
        return false;
    }
    if ((entry.modifiers & MOD_CTRL) && !IsDown(held.ctrl, VK_CONTROL)) {
        return false;
    }
    return entry.key == key && (data & KEY_RELEASED);
}

} // namespace

// The index holds, in match order, every entry of the key that could win.
WORD MatchHotkey(WPARAM key, LPARAM data, HotkeyMatch* match) {
    if (!(static_cast<DWORD>(data) & KEY_RELEASED)) {
        return 0;
    }
    if (g_state.hotkeyIndexStale) {
        IndexHotkeyTable();
    }
    const int lastPanel = g_state.panelCount < MAX_PANELS ? g_state.panelCount : int{MAX_PANELS};
    const int bucket = key % HOTKEY_BUCKETS;
    HeldKeys held;
    for (int i = g_state.hotkeyBucketStart[bucket]; i < g_state.hotkeyBucketStart[bucket + 1];
         ++i) {
        const int panel = g_state.hotkeyIndex[i] / HOTKEY_BUTTONS;
        const int button = g_state.hotkeyIndex[i] % HOTKEY_BUTTONS;
        if (panel > lastPanel) {
            return 0;
        }
        const HotkeyEntry& entry = g_state.HotkeyTable[panel][button];
        if (entry.key == key && Matches(entry, key, static_cast<DWORD>(data), held)) {
            *match = {static_cast<int16_t>(panel), static_cast<uint16_t>(button)};
            return 1;
        }
    }
    return 0;
}
