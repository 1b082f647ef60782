// A selection change in the drives and directories list enters that drive or directory.
#include "launch/source_dialog.h"

void EnterSelectedDirectory(HWND dialog, WORD notification) {
    if (notification != LBN_SELCHANGE)
        return;
    DlgDirSelect(dialog, (LPSTR)GlobalLock(g_state.selectionText), ID_DIRECTORY_LIST);
    GlobalUnlock(g_state.selectionText);
    ComposeDirectory();
    lstrcpy((LPSTR)GlobalLock(g_state.dialogDirectory), (LPCSTR)GlobalLock(g_state.listSpec));
    GlobalUnlock(g_state.listSpec);
    GlobalUnlock(g_state.dialogDirectory);
    // The refill drops every mark of both lists.
    FillDirectoryList(dialog);
    FillFileList(dialog);
}
