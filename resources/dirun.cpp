// The source files dialog's template. No push button is the default one.
#include "resources/dirun.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// LBS_WANTKEYBOARDINPUT lets the dialog see a key before the list acts on it, and LBS_NOTIFY
// reports selections and double clicks to it. LBS_SORT orders the entries by text, so an entry's
// index need not be the order of adding.
constexpr DWORD LIST_BOX = CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                           LBS_USETABSTOPS | LBS_WANTKEYBOARDINPUT;

// Only the file list takes several marks at once; the directory list keeps a single selection.
const DialogItemTemplate DIRUN_ITEMS[] = {
    {ID_FILE_LIST, CC_LISTBOX, "", 3, 25, 75, 41, LIST_BOX | LBS_MULTIPLESEL},
    {ID_DIRECTORY_LIST, CC_LISTBOX, "", 4, 71, 74, 41, LIST_BOX},
    {IDOK, CC_BUTTON, "&Ok", 89, 27, 33, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDCANCEL, CC_BUTTON, "Ca&ncel", 89, 47, 34, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {ID_LISTED_DIRECTORY, CC_STATIC, "Text", 6, 9, 119, 8, CHILD | SS_LEFT},
    {ID_MARK_NONE, CC_BUTTON, "None", 90, 73, 34, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {ID_MARK_ALL, CC_BUTTON, "All", 91, 92, 34, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
};

} // namespace

const DialogTemplate DIRUN_TEMPLATE = {
    "DIRUN",
    2,
    "Source Files",
    78,
    39,
    134,
    116,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    "Helv",
    8,
    DIRUN_ITEMS,
    sizeof DIRUN_ITEMS / sizeof DIRUN_ITEMS[0],
};
