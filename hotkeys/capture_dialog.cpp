// The capture dialog PROGHOT: shows the hotkey being edited and every one captured;
// OK hands the last one back, Cancel drops it.
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "resources/proghot.h"

namespace {

// Edits a working copy of the hotkey, the captured key and modifiers in g_state, and leaves the
// hotkey itself alone until OK copies them back. The capture hook sends CAPTURE_COMMAND for an
// accepted key release, which updates the copy and the text shown.
void ShowCapturedHotkey(HWND dialog) {
    FormatHotkeyName(g_state.sectionBuffer, g_state.capturedKey, g_state.capturedModifiers,
                     g_state.instance);
    SetDlgItemText(dialog, ID_CAPTURED_HOTKEY, g_state.sectionBuffer);
}

BOOL StartCapture(HWND dialog) {
    // Starting from the present hotkey means that OK without a keystroke keeps it.
    g_state.capturedModifiers = g_state.hotkeyModifiers;
    g_state.capturedKey = g_state.hotkeyKey;
    ShowCapturedHotkey(dialog);
    g_state.captureWindow = dialog;
    // Installed after captureWindow is set, since the hook sends there. From here Enter (13) and
    // Esc (27) are captured as keys.
    InstallCaptureHook(g_state.instance);
    return TRUE;
}

BOOL AcceptCapture(HWND dialog) {
    RemoveCaptureHook();
    g_state.hotkeyKey = g_state.capturedKey;
    g_state.hotkeyModifiers = g_state.capturedModifiers;
    EndDialog(dialog, 1);
    return TRUE;
}

BOOL CancelCapture(HWND dialog) {
    // Left installed, the hook would go on swallowing keystrokes after the dialog closed.
    RemoveCaptureHook();
    EndDialog(dialog, 0);
    return TRUE;
}

BOOL TakeCapturedKey(HWND dialog, LPARAM keyAndModifiers) {
    g_state.capturedModifiers = HIWORD(keyAndModifiers);
    g_state.capturedKey = LOWORD(keyAndModifiers);
    ShowCapturedHotkey(dialog);
    return TRUE;
}

BOOL OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
    switch (id) {
    case IDOK: return AcceptCapture(dialog);
    case IDCANCEL: return CancelCapture(dialog);
    case CAPTURE_COMMAND: return TakeCapturedKey(dialog, lParam);
    default: return FALSE;
    }
}

} // namespace

BOOL SETHKDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return StartCapture(dialog);
    case WM_COMMAND: return OnCommand(dialog, wParam, lParam);
    default: return FALSE;
    }
}

// Gives 1 after OK, 0 after Cancel.
int ShowHotkeyDialog(HWND owner, HINSTANCE instance) {
    return DialogBox(instance, "PROGHOT", owner, SETHKDLG);
}
