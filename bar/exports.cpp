// The library's entry points by name and ordinal. The fixed ones are the hook code that
// the platform may call at any moment from any task.
#include "bar/bar.h"
#include "core/tolvex.h"

namespace {

template <typename Function> FARPROC Address(Function* function) {
    return reinterpret_cast<FARPROC>(function);
}

} // namespace

const ExportEntry EXPORT_TABLE[] = {
    {"WEP", 1, FALSE, Address(WEP)},
    {"BUTIN", 2, FALSE, Address(BUTIN)},
    {"BUTOUT", 3, FALSE, Address(BUTOUT)},
    {"BUTDLGPROC", 4, FALSE, Address(BUTDLGPROC)},
    {"DOBUT", 5, FALSE, Address(DOBUT)},
    {"CMDLINEDLG", 6, FALSE, Address(CMDLINEDLG)},
    {"SETCUSTOMPROC", 7, FALSE, Address(SETCUSTOMPROC)},
    {"MAKEHOTKEYHOOK", 8, TRUE, Address(MAKEHOTKEYHOOK)},
    {"REMOVEHOTKEYHOOK", 9, TRUE, Address(REMOVEHOTKEYHOOK)},
    {"TLHOOK", 10, TRUE, Address(TLHOOK)},
    {"DIRRUNDLG", 11, FALSE, Address(DIRRUNDLG)},
    {"SETHKDLG", 12, TRUE, Address(SETHKDLG)},
    {"GETKHPROC", 13, TRUE, Address(GETKHPROC)},
    {"___EXPORTEDSTUB", 14, FALSE, Address(___EXPORTEDSTUB)},
};

const size_t EXPORT_COUNT = sizeof EXPORT_TABLE / sizeof EXPORT_TABLE[0];
