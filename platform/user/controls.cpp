// Controls: their window procedure and the dialog-item calls on texts and check marks.
#include "platform/kernel/utf8.h"
#include "platform/user/window_table.h"

#include <cstring>

namespace tolvex {

// Returns the bytes copied, not counting the closing zero. One byte of count is kept for that
// zero, so a count of 1 gives an empty string and 0. With no buffer or no room nothing is written
// at all.
int CopyOut(const std::string& text, LPSTR buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    size_t length = CutBetweenCharacters(text, static_cast<size_t>(count - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return static_cast<int>(length);
}

// The return value tells whether the message was a text message; its answer goes through result,
// which stays untouched otherwise. ControlMessage and DefaultDialogMessage both ask here first and
// go on with their own messages on false.
bool TextMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SETTEXT: {
        auto* text = static_cast<const char*>(ParamPointer(lParam));
        window.text = text ? text : "";
        NotifyChanged(window.handle);
        *result = TRUE;
        return true;
    }
    case WM_GETTEXT:
        *result = CopyOut(window.text, static_cast<char*>(ParamPointer(lParam)), wParam);
        return true;
    // The length is in bytes without the closing zero, so a buffer for WM_GETTEXT needs one more.
    case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(window.text.size()); return true;
    default: return false;
    }
}

LRESULT ControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindow(control);
    if (!window)
        return 0;
    LRESULT result = 0;
    if (TextMessage(*window, message, wParam, lParam, &result))
        return result;
    if (window->cls == CC_LISTBOX)
        return ListBoxMessage(*window, message, wParam, lParam);
    return 0;
}

} // namespace tolvex

using namespace tolvex;

void SetWindowText(HWND handle, LPCSTR text) {
    Window* window = FindWindow(handle);
    if (!window)
        return;
    window->text = text ? text : "";
    NotifyChanged(handle);
}

int GetWindowText(HWND handle, LPSTR buffer, int count) {
    Window* window = FindWindow(handle);
    if (!window) {
        // Empties the caller's buffer, so that a failed call does not leave old bytes to be read
        // as the text.
        CopyOut("", buffer, count);
        return 0;
    }
    return CopyOut(window->text, buffer, count);
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* control = FindControl(dialog, id);
    return control ? control->handle : 0;
}

int GetDlgCtrlID(HWND handle) {
    Window* window = FindWindow(handle);
    // A top-level window has no control id, so it answers 0 like an unknown handle.
    return window && !window->topLevel ? window->id : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    Window* control = FindControl(dialog, id);
    if (!control)
        return FALSE;
    SetWindowText(control->handle, text);
    return TRUE;
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int count) {
    Window* control = FindControl(dialog, id);
    if (!control) {
        CopyOut("", buffer, count);
        return 0;
    }
    return CopyOut(control->text, buffer, count);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    Window* control = FindControl(dialog, id);
    if (!control)
        return FALSE;
    control->checked = check;
    NotifyChanged(control->handle);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    Window* control = FindControl(dialog, id);
    return control ? control->checked : 0;
}

// Both ends of the range count. With ids 10 to 12 and checkId 11, control 11 gets 1 while 10 and
// 12 get 0; a checkId outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    Window* window = FindWindow(dialog);
    if (!window)
        return FALSE;
    for (HWND child : window->children) {
        Window* control = FindWindow(child);
        if (!control || control->id < firstId || control->id > lastId)
            continue;
        UINT mark = control->id == checkId ? 1 : 0;
        // Only a control whose mark really changes is reported.
        if (control->checked != mark) {
            control->checked = mark;
            NotifyChanged(child);
        }
    }
    return TRUE;
}

// The rectangle and the erase flag are ignored: the window is reported as changed as a whole.
BOOL InvalidateRect(HWND handle, const void*, BOOL) {
    if (!FindWindow(handle))
        return FALSE;
    NotifyChanged(handle);
    return TRUE;
}
