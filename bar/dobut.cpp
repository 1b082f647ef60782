// DOBUT: the host opens a bar, a modeless dialog owned by the host window.
#include "core/scratch_buffers.h"
#include "core/tolvex.h"

// Before BUTIN there are no buffers for the bar to work in, so no bar is made.
HWND DOBUT(HWND host, WORD editId, WORD listId) {
    g_state.ownerWindow = host;
    g_state.hostEditId = editId;
    g_state.hostListId = listId;
    if (!LibraryStarted()) {
        return 0;
    }
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetProcAddress(g_state.instance, "ButDlgProc"));
    g_state.barWindow = CreateDialog(g_state.instance, "PANBAR", g_state.ownerWindow, proc);
    return g_state.barWindow;
}
