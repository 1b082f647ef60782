// CMDLINEDLG: the command line dialog. The typed text is taken when the edit loses the
// focus, and OK hands over the text as it stood then.
#include "core/scratch_buffers.h"
#include "core/tolvex.h"
#include "resources/cmdline.h"

namespace {

enum { LINE_SIZE = 128 };

BOOL OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
    switch (id) {
    case ID_LINE_EDIT:
        if (HIWORD(lParam) == EN_KILLFOCUS) {
            GetDlgItemText(dialog, ID_LINE_EDIT, g_state.valueBuffer, LINE_SIZE);
        }
        return TRUE;
    case IDOK:
        lstrcpy(g_state.dialogLine, g_state.valueBuffer);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}

} // namespace

BOOL CMDLINEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LibraryStarted()) {
        // Finished under the open dialog: there is nothing left to hand the line to.
        if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG: g_state.valueBuffer[0] = '\0'; return TRUE;
    case WM_COMMAND: return OnCommand(dialog, wParam, lParam);
    default: return FALSE;
    }
}
