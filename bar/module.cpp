// The module descriptor of TOLVEX, handed to the platform while the library loads.
#include "bar/bar.h"
#include "resources/cmdline.h"
#include "resources/customdlg.h"
#include "resources/dirun.h"
#include "resources/key_names.h"
#include "resources/panbar.h"
#include "resources/proghot.h"

namespace {

// Copies of the templates, in one array as the descriptor wants them; they are made
// here, before the registration below, in this file's order of initialisation.
const DialogTemplate TOLVEX_DIALOGS[] = {
    PANBAR_TEMPLATE, DIRUN_TEMPLATE, CUSTOMDLG_TEMPLATE, CMDLINE_TEMPLATE, PROGHOT_TEMPLATE,
};

} // namespace

const ModuleDescriptor TOLVEX_MODULE = {
    "TOLVEX",         "TOLVEX Library Version 1.0",
    EXPORT_TABLE,     EXPORT_COUNT,
    TOLVEX_DIALOGS,   sizeof TOLVEX_DIALOGS / sizeof TOLVEX_DIALOGS[0],
    KEY_NAME_STRINGS, KEY_NAME_STRING_COUNT,
    LibraryStartup,
};

namespace {

struct Registration {
    Registration() { RegisterModuleDescriptor(&TOLVEX_MODULE); }
} registration;

} // namespace
