// The source files dialog: the user walks drives and directories and marks files for a
// Source Args button. Its state lives in four work blocks for as long as it is open.
#include "launch/source_dialog.h"
#include "core/tolvex.h"

namespace {

HGLOBAL* const WORK_BLOCKS[] = {
    &g_state.selectionText,
    &g_state.listSpec,
    &g_state.dialogDirectory,
    &g_state.fileSpec,
};

void FreeWorkBlocks(void) {
    for (HGLOBAL* block : WORK_BLOCKS) {
        if (*block)
            GlobalFree(*block);
        *block = 0;
    }
}

BOOL AllocateWorkBlocks(void) {
    for (HGLOBAL* block : WORK_BLOCKS) {
        *block = GlobalAlloc(BLOCK_FLAGS, WORK_BLOCK_SIZE);
        if (!*block) {
            FreeWorkBlocks();
            return FALSE;
        }
    }
    return TRUE;
}

void SetBlockText(HGLOBAL block, LPCSTR text) {
    lstrcpy((LPSTR)GlobalLock(block), text);
    GlobalUnlock(block);
}

BOOL OpenSourceDialog(HWND dialog) {
    // Without its blocks the dialog cannot work; it ends as if cancelled.
    if (!AllocateWorkBlocks()) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    SetBlockText(g_state.fileSpec, "*.*");
    SetBlockText(g_state.dialogDirectory, "c:");
    FillDirectoryList(dialog);
    return TRUE;
}

void MarkEveryFile(HWND dialog, WPARAM mark) {
    HWND files = GetDlgItem(dialog, ID_FILE_LIST);
    LRESULT count = SendMessage(files, LB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index)
        SendMessage(files, LB_SETSEL, mark, index);
}

BOOL CloseSourceDialog(HWND dialog, int result) {
    if (result == 1) {
        CollectSelection(dialog);
        // No result blocks could be had: the launch goes on as after Cancel.
        if (!g_state.resultList)
            result = 0;
    }
    FreeWorkBlocks();
    EndDialog(dialog, result);
    return TRUE;
}

BOOL SourceCommand(HWND dialog, WORD id, WORD notification) {
    // A command that arrives after OK or Cancel finds no blocks and is ignored.
    if (!g_state.dialogDirectory)
        return FALSE;
    switch (id) {
    case ID_MARK_ALL: MarkEveryFile(dialog, 1); return TRUE;
    case ID_MARK_NONE: MarkEveryFile(dialog, 0); return TRUE;
    case ID_DIRECTORY_LIST: EnterSelectedDirectory(dialog, notification); return TRUE;
    case IDOK: return CloseSourceDialog(dialog, 1);
    case IDCANCEL: return CloseSourceDialog(dialog, 0);
    default: return FALSE;
    }
}

} // namespace

BOOL DIRRUNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OpenSourceDialog(dialog);
    case WM_COMMAND: return SourceCommand(dialog, wParam, HIWORD(lParam));
    // Destroyed with its owner before OK or Cancel: the blocks go with it.
    case WM_DESTROY: FreeWorkBlocks(); return FALSE;
    default: return FALSE;
    }
}
