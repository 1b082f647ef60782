// The bar's template. "Text" and "Tolvex Hotkeys Active" are replaced before the bar is
// first seen; the scroll bar's range is never set, only its arrows are used.
#include "resources/panbar.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// No button of the bar is a default one.
constexpr DWORD PUSH = CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD LEFT_TEXT = CHILD | SS_LEFT;
constexpr DWORD CENTRED_TEXT = CHILD | SS_CENTER;
constexpr DWORD VERTICAL_BAR = CHILD | SBS_VERT;

// The twelve panel buttons stand in two rows of six, each 54 units wide: button i starts at 2 + 54
// * (i % 6), in the row at 17 or at 28. Button 7 is thus id 1547 at 56, 28, and its number in the
// settings keys is 1547 - 1539 = 8, as in "cmd8". The scroll bar, 21 units high from 17, spans
// both rows.
const DialogItemTemplate PANBAR_ITEMS[] = {
    {ID_CUSTOM_DEFS, CC_BUTTON, "Custom Defs", 2, 5, 70, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 0, CC_BUTTON, "Text", 2, 17, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 1, CC_BUTTON, "Text", 56, 17, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 2, CC_BUTTON, "Text", 110, 17, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 3, CC_BUTTON, "Text", 164, 17, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 4, CC_BUTTON, "Text", 218, 17, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 5, CC_BUTTON, "Text", 272, 17, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 6, CC_BUTTON, "Text", 2, 28, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 7, CC_BUTTON, "Text", 56, 28, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 8, CC_BUTTON, "Text", 110, 28, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 9, CC_BUTTON, "Text", 164, 28, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 10, CC_BUTTON, "Text", 218, 28, 54, 10, PUSH},
    {ID_FIRST_BAR_BUTTON + 11, CC_BUTTON, "Text", 272, 28, 54, 10, PUSH},
    {ID_PANEL_SCROLL, CC_SCROLLBAR, "", 328, 17, 14, 21, VERTICAL_BAR},
    {ID_BAR_PANEL_NUMBER, CC_STATIC, "Text", 322, 5, 16, 8, LEFT_TEXT},
    {ID_GROUP_LABEL, CC_STATIC, "GROUP", 284, 5, 33, 8, LEFT_TEXT},
    {ID_BAR_PANEL_NAME, CC_STATIC, "Tolvex Hotkeys Active", 77, 4, 196, 9, CENTRED_TEXT},
};

} // namespace

// Unlike the dialogs, the bar has a system menu and boxes to minimise and maximise it. The scroll
// bar ends at 328 + 14 = 342, just inside the width of 344.
const DialogTemplate PANBAR_TEMPLATE = {
    "PANBAR",
    1,
    "Tolvex",
    6,
    400,
    344,
    42,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
        DS_MODALFRAME | DS_SETFONT,
    "Helv",
    8,
    PANBAR_ITEMS,
    sizeof PANBAR_ITEMS / sizeof PANBAR_ITEMS[0],
};
