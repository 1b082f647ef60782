// The host window: a directory, its plain files, a button for a new bar, and Exit.
#include "host/host.h"

namespace host {
namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate HOST_ITEMS[] = {
    {ID_DIRECTORY, CC_EDIT, "", 6, 6, 188, 12,
     CHILD | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL},
    {ID_FILES, CC_LISTBOX, "", 6, 22, 188, 110,
     CHILD | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL},
    {ID_BAR, CC_BUTTON, "&Bar", 6, 138, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {ID_EXIT, CC_BUTTON, "E&xit", 144, 138, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
};

} // namespace

const DialogTemplate HOST_TEMPLATE = {
    "HOST",
    1,
    "Tolvex Host",
    20,
    20,
    200,
    158,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    "Helv",
    8,
    HOST_ITEMS,
    sizeof HOST_ITEMS / sizeof HOST_ITEMS[0],
};

} // namespace host
