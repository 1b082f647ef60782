// The keyboard focus. An edit that loses it tells its dialog with EN_KILLFOCUS, whichever
// window the focus goes to.
#include "platform/user/window_table.h"

namespace tolvex {
namespace {

// May name a window that has since gone, so its readers check it with FindWindow.
HWND g_focus = 0;

void Remember(HWND handle) {
    Window* window = FindWindow(handle);
    if (!window || window->topLevel)
        return;
    if (Window* dialog = FindWindow(window->parent))
        dialog->lastFocus = handle;
}

// The dialog gets the control's id in wParam and the edit's handle with EN_KILLFOCUS in lParam. A
// dialog marked ended gets nothing from here.
void ReportKillFocus(HWND edit) {
    Window* window = FindWindow(edit);
    if (!window || window->topLevel || window->cls != CC_EDIT)
        return;
    Window* dialog = FindWindow(window->parent);
    if (!dialog || dialog->ended)
        return;
    SendMessage(window->parent, WM_COMMAND, window->id, MAKELONG(edit, EN_KILLFOCUS));
}

} // namespace

void SetFocusQuietly(HWND handle) {
    HWND old = g_focus;
    g_focus = FindWindow(handle) ? handle : 0;
    // Done even when the focus stays put, so that the dialog's lastFocus is current for
    // RefocusAfterLoss.
    Remember(g_focus);
    if (old == g_focus)
        return;
    if (FindWindow(old))
        NotifyChanged(old);
    NotifyChanged(g_focus);
}

void TakeFocusFromEndedDialog(HWND dialog) {
    Window* focused = FindWindow(g_focus);
    if (!focused || focused->topLevel || focused->parent != dialog)
        return;
    const HWND edit = g_focus;
    const bool isEdit = focused->cls == CC_EDIT;
    const WORD id = focused->id;
    Window* ended = FindWindow(dialog);
    // Cleared first, because RefocusAfterLoss returns at once while the focus is on an existing
    // window.
    SetFocusQuietly(0);
    RefocusAfterLoss(ended ? ended->owner : 0);
    // ReportKillFocus drops the message for a dialog marked ended, so it is sent directly, from
    // values copied before the focus moved.
    if (isEdit)
        SendMessage(dialog, WM_COMMAND, id, MAKELONG(edit, EN_KILLFOCUS));
}

void RefocusAfterLoss(HWND owner) {
    if (FindWindow(g_focus))
        return;
    HWND target = 0;
    if (Window* window = FindWindow(owner))
        target = FindWindow(window->lastFocus) ? window->lastFocus : owner;
    if (!target) {
        // The list runs oldest first and the loop has no break, so the newest usable window wins:
        // of A, B and a disabled C, B.
        for (HWND top : TopLevelWindows()) {
            Window* window = FindWindow(top);
            if (window->visible && window->enabled && !window->ended)
                target = FindWindow(window->lastFocus) ? window->lastFocus : top;
        }
    }
    SetFocusQuietly(target);
}

} // namespace tolvex

using namespace tolvex;

HWND GetFocus(void) {
    if (!FindWindow(g_focus))
        g_focus = 0;
    return g_focus;
}

HWND SetFocus(HWND handle) {
    HWND old = GetFocus();
    if (handle && !FindWindow(handle))
        return old;
    if (old == handle)
        return old;
    SetFocusQuietly(handle);
    // Sent after the move, so a handler that calls GetFocus no longer gets the edit.
    ReportKillFocus(old);
    return old;
}
