// The keyboard hook of the capture dialog: it swallows every keystroke and reports the
// release of an acceptable key, with the modifiers held at that moment.
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "resources/proghot.h"

namespace {

struct KeyRange {
    uint16_t first;
    uint16_t last;
};

// Modifier keys, Caps Lock and the codes without a key are left out.
const KeyRange ACCEPTABLE_KEYS[] = {{1, 15}, {19, 19}, {21, 57}, {65, 90}, {96, 144}};

uint16_t IsAcceptableKey(WPARAM key) {
    for (const KeyRange& range : ACCEPTABLE_KEYS) {
        if (key >= range.first && key <= range.last) {
            return 1;
        }
    }
    return 0;
}

bool IsRelease(LPARAM data) {
    return ((DWORD)data & 0x80000000UL) != 0;
}

bool IsDown(short keyState) {
    return keyState < 0;
}

uint16_t HeldModifiers() {
    bool shift = IsDown(GetKeyState(VK_SHIFT));
    bool alt = IsDown(GetKeyState(VK_MENU));
    bool ctrl = IsDown(GetKeyState(VK_CONTROL));
    return (alt ? MOD_ALT : 0) | (shift ? MOD_SHIFT : 0) | (ctrl ? MOD_CTRL : 0);
}

} // namespace

LRESULT GETKHPROC(int code, WPARAM key, LPARAM data) {
    if (code != HC_ACTION) {
        return DefHookProc(code, key, data, &g_state.previousCaptureHook);
    }
    g_state.captureKeyAccepted = IsAcceptableKey(key);
    if (!IsRelease(data) || !g_state.captureKeyAccepted) {
        return 1;
    }
    uint16_t modifiers = HeldModifiers();
    g_state.capturedModifiers = modifiers;
    SendMessage(g_state.captureWindow, WM_COMMAND, CAPTURE_COMMAND, MAKELONG(key, modifiers));
    return 1;
}

int InstallCaptureHook(HINSTANCE instance) {
    g_state.captureHookProc = (HOOKPROC)GetProcAddress(instance, "GetKHProc");
    if (!g_state.captureHookProc) {
        return 0;
    }
    g_state.previousCaptureHook = SetWindowsHook(WH_KEYBOARD, g_state.captureHookProc);
    return 1;
}

int RemoveCaptureHook(void) {
    return UnhookWindowsHook(WH_KEYBOARD, g_state.captureHookProc) ? 1 : 0;
}
