// The system-wide hotkey hook: installing, removing, and the hook procedure itself.
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "resources/panbar.h"

// The callers keep hookInstalled: BUTIN and the configuration dialog assign the result.
WORD MAKEHOTKEYHOOK(void) {
    if (g_state.hookInstalled) {
        return 0;
    }
    g_state.hotkeyHookProc = reinterpret_cast<HOOKPROC>(GetProcAddress(g_state.instance, "TLHook"));
    if (g_state.hotkeyHookProc == nullptr) {
        return 0; // nothing to install: a null procedure must never reach the chain
    }
    g_state.previousHotkeyHook = SetWindowsHook(WH_KEYBOARD, g_state.hotkeyHookProc);
    return 1;
}

WORD REMOVEHOTKEYHOOK(void) {
    if (g_state.hookInstalled) {
        UnhookWindowsHook(WH_KEYBOARD, g_state.hotkeyHookProc);
    }
    return 1;
}

// A matching key release shows its panel, presses its button and goes no further; every
// other keystroke goes on down the chain.
LRESULT TLHOOK(int code, WPARAM key, LPARAM data) {
    HotkeyMatch match;
    if (code == HC_ACTION && MatchHotkey(key, data, &match) == 1) {
        g_state.currentPanel = match.panel;
        g_state.matchedButton = match.button;
        const WPARAM command = static_cast<WPARAM>(ID_FIRST_BAR_BUTTON + g_state.matchedButton);
        SendMessage(g_state.barWindow, WM_COMMAND, command, 0);
        return 1;
    }
    return DefHookProc(code, key, data, &g_state.previousHotkeyHook);
}
