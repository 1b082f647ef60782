// The command line dialog's template: one edit, OK and Cancel, no system menu.
#include "resources/cmdline.h"

namespace {

const DialogItemTemplate CMDLINE_ITEMS[] = {
    {ID_LINE_EDIT, CC_EDIT, "", 14, 12, 131, 15, 0x50810180},
    {IDOK, CC_BUTTON, "&OK", 29, 38, 38, 15, 0x50010001},
    {IDCANCEL, CC_BUTTON, "Ca&ncel", 87, 38, 42, 14, 0x50010000},
};

} // namespace

const DialogTemplate CMDLINE_TEMPLATE = {
    "CMDLINE",
    4,
    "Command Line",
    148,
    81,
    166,
    61,
    0x90C000C0,
    "Helv",
    8,
    CMDLINE_ITEMS,
    sizeof CMDLINE_ITEMS / sizeof CMDLINE_ITEMS[0],
};
