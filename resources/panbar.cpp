// The bar's template. "Text" and "Tolvex Hotkeys Active" are replaced before the bar is
// first seen; the scroll bar's range is never set, only its arrows are used.
#include "core/tolvex.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD PUSH = CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD LEFT_TEXT = CHILD | SS_LEFT;
constexpr DWORD CENTRED_TEXT = CHILD | SS_CENTER;
constexpr DWORD VERTICAL_BAR = CHILD | SBS_VERT;

const DialogItemTemplate PANBAR_ITEMS[] = {
    {1537, CC_BUTTON, "Custom Defs", 2, 5, 70, 10, PUSH},
    {1540, CC_BUTTON, "Text", 2, 17, 54, 10, PUSH},
    {1541, CC_BUTTON, "Text", 56, 17, 54, 10, PUSH},
    {1542, CC_BUTTON, "Text", 110, 17, 54, 10, PUSH},
    {1543, CC_BUTTON, "Text", 164, 17, 54, 10, PUSH},
    {1544, CC_BUTTON, "Text", 218, 17, 54, 10, PUSH},
    {1545, CC_BUTTON, "Text", 272, 17, 54, 10, PUSH},
    {1546, CC_BUTTON, "Text", 2, 28, 54, 10, PUSH},
    {1547, CC_BUTTON, "Text", 56, 28, 54, 10, PUSH},
    {1548, CC_BUTTON, "Text", 110, 28, 54, 10, PUSH},
    {1549, CC_BUTTON, "Text", 164, 28, 54, 10, PUSH},
    {1550, CC_BUTTON, "Text", 218, 28, 54, 10, PUSH},
    {1551, CC_BUTTON, "Text", 272, 28, 54, 10, PUSH},
    {176, CC_SCROLLBAR, "", 328, 17, 14, 21, VERTICAL_BAR},
    {178, CC_STATIC, "Text", 322, 5, 16, 8, LEFT_TEXT},
    {115, CC_STATIC, "GROUP", 284, 5, 33, 8, LEFT_TEXT},
    {116, CC_STATIC, "Tolvex Hotkeys Active", 77, 4, 196, 9, CENTRED_TEXT},
};

} // namespace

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
