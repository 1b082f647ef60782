// On OK: the marked files as full paths, each followed by a space, and the directory they
// were marked in, left in two new blocks for the launcher.
#include "launch/source_dialog.h"

namespace {

// Bytes for every marked entry (directory, backslash, name, space) and the terminator.
DWORD ResultSize(HWND files, LRESULT count, int directoryLength) {
    DWORD size = 1;
    for (LRESULT index = 0; index < count; ++index) {
        if (!SendMessage(files, LB_GETSEL, (WPARAM)index, 0))
            continue;
        SendMessage(files, LB_GETTEXT, (WPARAM)index, PointerParam(g_state.keyBuffer));
        size += (DWORD)(directoryLength + 1 + lstrlen(g_state.keyBuffer) + 1);
    }
    return size;
}

LPSTR AppendText(LPSTR end, LPCSTR text) {
    lstrcpy(end, text);
    return end + lstrlen(text);
}

void AppendMarkedEntries(HWND files, LRESULT count, LPCSTR directory, LPSTR list) {
    LPSTR end = list;
    *end = 0;
    for (LRESULT index = 0; index < count; ++index) {
        if (!SendMessage(files, LB_GETSEL, (WPARAM)index, 0))
            continue;
        SendMessage(files, LB_GETTEXT, (WPARAM)index, PointerParam(g_state.keyBuffer));
        end = AppendText(end, directory);
        end = AppendText(end, "\\");
        end = AppendText(end, g_state.keyBuffer);
        end = AppendText(end, " ");
    }
}

void FreeResultBlocks(void) {
    if (g_state.resultList)
        GlobalFree(g_state.resultList);
    if (g_state.chosenDirectory)
        GlobalFree(g_state.chosenDirectory);
    g_state.resultList = 0;
    g_state.chosenDirectory = 0;
}

} // namespace

void CollectSelection(HWND dialog) {
    HWND files = GetDlgItem(dialog, ID_FILE_LIST);
    LRESULT count = SendMessage(files, LB_GETCOUNT, 0, 0);
    LPCSTR directory = (LPCSTR)GlobalLock(g_state.dialogDirectory);
    int directoryLength = lstrlen(directory);

    g_state.resultList = GlobalAlloc(BLOCK_FLAGS, ResultSize(files, count, directoryLength));
    g_state.chosenDirectory = GlobalAlloc(BLOCK_FLAGS, CHOSEN_DIRECTORY_SIZE);
    if (!g_state.resultList || !g_state.chosenDirectory) {
        FreeResultBlocks();
        GlobalUnlock(g_state.dialogDirectory);
        return;
    }

    // ComposeDirectory enters no directory that would not fit; were one to come, it is
    // left out rather than cut, since a cut path could name another directory.
    LPSTR chosen = (LPSTR)GlobalLock(g_state.chosenDirectory);
    chosen[0] = 0;
    if (directoryLength < CHOSEN_DIRECTORY_SIZE)
        lstrcpy(chosen, directory);
    GlobalUnlock(g_state.chosenDirectory);

    AppendMarkedEntries(files, count, directory, (LPSTR)GlobalLock(g_state.resultList));
    GlobalUnlock(g_state.resultList);
    GlobalUnlock(g_state.dialogDirectory);
}
