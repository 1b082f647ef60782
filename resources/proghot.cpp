// The capture dialog's template. It has no system menu: only OK and Cancel end it.
#include "resources/proghot.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

// The group box, from 4, 16 to 132, 43, frames the hotkey text, which ends at 127, 38.
const DialogItemTemplate PROGHOT_ITEMS[] = {
    {ID_CAPTURE_TITLE, CC_STATIC, "Program Hot Keys ( ALT, CNTRL, SHIFT ) + Key ", 2, 5, 194, 11,
     CHILD | SS_CENTER},
    {IDOK, CC_BUTTON, "OK", 152, 20, 39, 11, CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ID_CAPTURED_HOTKEY, CC_STATIC, "Alt A", 8, 28, 119, 10, CHILD | SS_CENTER},
    {IDCANCEL, CC_BUTTON, "Cancel", 152, 32, 39, 11, CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ID_CAPTURED_GROUP, CC_BUTTON, "Hot Keys Selected ", 4, 16, 128, 27,
     CHILD | WS_TABSTOP | BS_GROUPBOX},
};

} // namespace

// The X11 display looks the shown dialog up by the name "PROGHOT" to decide when to grab the
// keyboard, so renaming it here alone would end the grab.
const DialogTemplate PROGHOT_TEMPLATE = {
    "PROGHOT",
    5,
    " Program Hot Keys ",
    24,
    44,
    199,
    48,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT,
    "Helv",
    8,
    PROGHOT_ITEMS,
    sizeof PROGHOT_ITEMS / sizeof PROGHOT_ITEMS[0],
};
