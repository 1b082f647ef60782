// The window table behind the USER calls: dialogs (top-level windows) and their controls.
// Pointers into the table are valid only until the next call into a window or dialog
// procedure, which may destroy windows; look a window up again after such a call.
#pragma once

#include "platform/user/display.h"
#include "platform/win16.h"

#include <string>
#include <vector>

namespace tolvex {

struct ListItem {
    std::string text;
    bool selected = false;
};

struct Window {
    HWND handle = 0;
    HWND parent = 0; // dialog of a control
    HWND owner = 0;  // owner of a top-level window
    uint64_t serial = 0;
    bool topLevel = false;
    std::string templateName;
    ControlClass cls = CC_STATIC;
    WORD id = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    std::string fontName;
    WORD fontSize = 0;
    bool visible = false;
    bool enabled = true;
    UINT checked = 0;
    bool modal = false;
    bool ended = false;
    bool destroying = false;
    int result = 0;
    HINSTANCE instance = 0;
    DLGPROC proc = nullptr;
    // What a top-level window does with a message its procedure leaves alone; set by
    // whoever makes the window, so sending needs to know no kind of window.
    WNDPROC defaultProc = nullptr;
    HWND lastFocus = 0; // control of this dialog that had the focus last
    std::vector<ListItem> items;
    std::vector<HWND> children;
};

Window* FindWindow(HWND handle);
Window* FindControl(HWND dialog, int id);
// Adds a window; for a control, also to its dialog's children. Returns its handle (0 when
// the table is full).
HWND AddWindow(Window window);
// Removes a window and its controls from the table, telling the display; calls no procedure.
void RemoveWindow(HWND handle);
void ForgetAllWindows();
std::vector<HWND> OwnedWindows(HWND owner);
// The dialog a window belongs to: itself for a top-level window, else its parent.
HWND DialogOf(HWND window);

WORD ButtonType(const Window& window);
bool IsPushButton(const Window& window);
bool TakesFocus(const Window& window);

// Focus moves without any notification (the window that had it is going away).
void SetFocusQuietly(HWND window);
// Where the focus goes when the window that holds it goes away.
void RefocusAfterLoss(HWND owner);
// An ended dialog is about to go: an edit of it that has the focus loses it now and
// tells the dialog, whose procedure still runs then, as when Windows hides the dialog.
void TakeFocusFromEndedDialog(HWND dialog);

// The platform's own window procedures.
LRESULT ControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxMessage(Window& listBox, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, shared by dialogs and controls.
bool TextMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Copies at most count - 1 characters and a terminating zero; returns the characters copied.
int CopyOut(const std::string& text, LPSTR buffer, int count);

// Tells the display, if any.
void NotifyCreated(HWND window);
void NotifyChanged(HWND window);

} // namespace tolvex
