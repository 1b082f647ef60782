// The configuration dialog's template. Template order is the tab order; the radio
// buttons and the check box are the plain kinds, whose marks the dialog sets itself.
#include "core/tolvex.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD GROUP_BOX = CHILD | BS_GROUPBOX;
// The twelve button choices and the four argument modes are separate sets, but no item here
// carries WS_GROUP to part them. Automatic radio buttons would take them for one set, and checking
// a mode would clear the chosen button.
constexpr DWORD RADIO = CHILD | WS_TABSTOP | BS_RADIOBUTTON;
constexpr DWORD CHECK = CHILD | WS_TABSTOP | BS_CHECKBOX;
constexpr DWORD PUSH = CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD DEFAULT_PUSH = CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD LEFT_TEXT = CHILD | SS_LEFT;
constexpr DWORD CENTRED_TEXT = CHILD | SS_CENTER;
// ES_NOHIDESEL keeps the selected text highlighted after the focus moves to another control.
constexpr DWORD BUTTON_EDIT =
    CHILD | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL | ES_NOHIDESEL;
constexpr DWORD NAME_EDIT = CHILD | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
// Without WS_TABSTOP the Tab key passes over both scroll bars.
constexpr DWORD VERTICAL_BAR = CHILD | SBS_VERT;

// Each row gives id, class, text, left, top, width, height and style, measured in dialog units.
// The ids are plain numbers here and must agree with the enum in customdlg.h; 1 and 2 are IDOK and
// IDCANCEL. An id follows the meaning of a control, not its place in the table: Fixed Args comes
// first of the argument modes but is 433, that is 430 + 3 (FIXED_ARGS). Rows can therefore be
// moved to change the tab order, as long as each keeps its id.
const DialogItemTemplate CUSTOMDLG_ITEMS[] = {
    {100, CC_BUTTON, "Button", 8, 9, 254, 76, GROUP_BOX},
    {400, CC_BUTTON, "Button 1", 15, 22, 61, 12, RADIO},
    {401, CC_BUTTON, "Button 2", 16, 36, 61, 12, RADIO},
    {402, CC_BUTTON, "Button 3", 16, 49, 61, 12, RADIO},
    {403, CC_BUTTON, "Button 4", 16, 62, 61, 12, RADIO},
    {404, CC_BUTTON, "Button 5", 87, 22, 61, 12, RADIO},
    {405, CC_BUTTON, "Button 6", 87, 35, 61, 12, RADIO},
    {406, CC_BUTTON, "Button 7", 87, 49, 61, 12, RADIO},
    {407, CC_BUTTON, "Button 8", 86, 62, 61, 12, RADIO},
    {408, CC_BUTTON, "Button 9", 162, 23, 61, 12, RADIO},
    {409, CC_BUTTON, "Button 10", 162, 37, 61, 12, RADIO},
    {410, CC_BUTTON, "Button 11", 162, 50, 61, 12, RADIO},
    {411, CC_BUTTON, "Button 12", 162, 63, 61, 12, RADIO},
    {113, CC_STATIC, "Button Label", 11, 90, 58, 10, LEFT_TEXT},
    {434, CC_EDIT, "", 9, 103, 82, 17, BUTTON_EDIT},
    {435, CC_EDIT, "", 104, 103, 96, 17, BUTTON_EDIT},
    {116, CC_STATIC, "Executable", 103, 90, 58, 10, LEFT_TEXT},
    {436, CC_EDIT, "", 18, 165, 174, 17, BUTTON_EDIT},
    {433, CC_BUTTON, "Fixed Args", 17, 133, 69, 12, RADIO},
    {431, CC_BUTTON, "Source Args", 17, 149, 77, 12, RADIO},
    {430, CC_BUTTON, "No Args", 112, 135, 58, 12, RADIO},
    {432, CC_BUTTON, "Dialog Args", 111, 149, 75, 12, RADIO},
    {123, CC_BUTTON, "Arguments", 10, 124, 190, 62, GROUP_BOX},
    {1, CC_BUTTON, "&Ok", 208, 194, 53, 10, DEFAULT_PUSH},
    {2, CC_BUTTON, "Ca&ncel", 209, 205, 52, 10, PUSH},
    {437, CC_BUTTON, "&Set INI", 209, 216, 52, 10, PUSH},
    {438, CC_BUTTON, "&Load INI", 208, 227, 52, 10, PUSH},
    {127, CC_SCROLLBAR, "", 214, 101, 19, 20, VERTICAL_BAR},
    {128, CC_BUTTON, "Group", 206, 89, 55, 62, GROUP_BOX},
    {129, CC_STATIC, "1", 238, 106, 16, 8, LEFT_TEXT},
    {130, CC_BUTTON, "Hotkey", 10, 190, 191, 46, GROUP_BOX},
    {500, CC_BUTTON, "Use Hot Key", 18, 204, 71, 11, CHECK},
    {137, CC_BUTTON, "Max Group", 208, 152, 55, 36, GROUP_BOX},
    {138, CC_SCROLLBAR, "Text", 212, 163, 19, 21, VERTICAL_BAR},
    {139, CC_STATIC, "10", 238, 164, 16, 8, LEFT_TEXT},
    {140, CC_EDIT, "", 213, 132, 44, 12, NAME_EDIT},
    {141, CC_STATIC, "Hot Keys", 99, 206, 84, 8, CENTRED_TEXT},
    {142, CC_STATIC, "Hot Keys", 98, 217, 86, 8, CENTRED_TEXT},
    {143, CC_BUTTON, "Program Hot Keys", 18, 218, 75, 14, PUSH},
};

} // namespace

// DS_SETFONT makes the font name and size below count, and dialog units scale with that font. The
// item count is computed, so a row added above needs no change here.
const DialogTemplate CUSTOMDLG_TEMPLATE = {
    "CUSTOMDLG",
    3,
    "Configure Tolvex",
    34,
    9,
    274,
    242,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    "Helv",
    8,
    CUSTOMDLG_ITEMS,
    sizeof CUSTOMDLG_ITEMS / sizeof CUSTOMDLG_ITEMS[0],
};
