// MessageBox: a modal dialog named MSGBOX with the text (id 65535), an OK button (id 1) and,
// for MB_OKCANCEL, a Cancel button (id 2).
#include "platform/user/message_loop.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <string>

namespace tolvex {
namespace {

constexpr WORD kTextId = 0xFFFF;

// Close is Cancel where the box has one, else OK; Escape chooses Cancel only where it is.
BOOL MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const bool cancels = GetDlgItem(dialog, IDCANCEL) != 0;
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: EndDialog(dialog, cancels ? IDCANCEL : IDOK); return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || (wParam == IDCANCEL && cancels))
            EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// Dialog units: about four to a character across, eight to a line down.
short TextWidth(const std::string& text) {
    size_t longest = 0, line = 0;
    for (char c : text) {
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    return static_cast<short>(std::clamp<size_t>(longest * 4 + 16, 120, 400));
}

short TextLines(const std::string& text) {
    return static_cast<short>(std::min<size_t>(1 + std::count(text.begin(), text.end(), '\n'), 40));
}

} // namespace
} // namespace tolvex

using namespace tolvex;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string body = text ? text : "";
    short width = TextWidth(body);
    short textHeight = static_cast<short>(8 * TextLines(body));
    const bool cancel = (type & MB_TYPEMASK) == MB_OKCANCEL;
    const short buttonsLeft = static_cast<short>(width / 2 - (cancel ? 44 : 20));
    const short buttonsTop = static_cast<short>(textHeight + 16);
    const DialogItemTemplate items[] = {
        {kTextId, CC_STATIC, body.c_str(), 8, 8, static_cast<short>(width - 16), textHeight,
         WS_CHILD | WS_VISIBLE | SS_LEFT},
        {IDOK, CC_BUTTON, "OK", buttonsLeft, buttonsTop, 40, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, CC_BUTTON, "Cancel", static_cast<short>(buttonsLeft + 48), buttonsTop, 40, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    const DialogTemplate box = {
        "MSGBOX",
        0,
        caption ? caption : "Error",
        40,
        40,
        width,
        static_cast<short>(textHeight + 38),
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        "Helv",
        8,
        items,
        cancel ? 3u : 2u,
    };
    return RunDialogBox(0, &box, owner, MessageBoxProc);
}

void MessageBeep(UINT type) {
    if (Display* display = CurrentDisplay())
        display->Beep(type);
}
