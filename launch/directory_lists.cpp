// The two lists of the source files dialog, refilled from dialogDirectory and fileSpec.
#include "launch/source_dialog.h"

namespace {

// listSpec <- dialogDirectory, one backslash, fileSpec. Fits: no directory longer than
// the block leaves room for is ever entered (ComposeDirectory).
void ComposeListSpec(void) {
    LPSTR spec = (LPSTR)GlobalLock(g_state.listSpec);
    lstrcpy(spec, (LPCSTR)GlobalLock(g_state.dialogDirectory));
    lstrcat(spec, "\\");
    lstrcat(spec, (LPCSTR)GlobalLock(g_state.fileSpec));
    GlobalUnlock(g_state.fileSpec);
    GlobalUnlock(g_state.dialogDirectory);
    GlobalUnlock(g_state.listSpec);
}

void ListDirectory(HWND dialog, int listId, int staticId, UINT attributes) {
    ComposeListSpec();
    DlgDirList(dialog, (LPSTR)GlobalLock(g_state.listSpec), listId, staticId, attributes);
    GlobalUnlock(g_state.listSpec);
    InvalidateRect(GetDlgItem(dialog, listId), NULL, TRUE);
}

} // namespace

void FillDirectoryList(HWND dialog) {
    ListDirectory(dialog, ID_DIRECTORY_LIST, ID_LISTED_DIRECTORY, DIRECTORY_ATTRIBUTES);
}

void FillFileList(HWND dialog) {
    ListDirectory(dialog, ID_FILE_LIST, 0, FILE_ATTRIBUTES);
}
