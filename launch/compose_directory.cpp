// The directory that the selected entry leads to, built in listSpec from selectionText
// and dialogDirectory. A directory that would not fit every block it goes into (listSpec
// with the file pattern, chosenDirectory) is not entered: the result is then
// dialogDirectory itself.
#include "launch/source_dialog.h"

namespace {

BOOL IsDriveEntry(LPCSTR selection) {
    return selection[0] != 0 && selection[1] == ':';
}

BOOL IsParentEntry(LPCSTR selection) {
    return selection[0] == '.' && selection[1] == '.';
}

// Drops the last backslash and all behind it; a drive root stays.
void ParentOf(LPSTR composed, LPCSTR directory) {
    lstrcpy(composed, directory);
    if (lstrlen(composed) <= 2)
        return;
    LPSTR lastBackslash = NULL;
    for (LPSTR at = composed; *at; ++at)
        if (*at == '\\')
            lastBackslash = at;
    if (lastBackslash)
        *lastBackslash = 0;
}

// directory, one backslash, the selection without its closing separator.
void SubdirectoryOf(LPSTR composed, LPCSTR directory, LPCSTR selection, int longest) {
    int length = lstrlen(directory) + lstrlen(selection);
    lstrcpy(composed, directory);
    if (length > longest)
        return;
    lstrcat(composed, "\\");
    lstrcat(composed, selection);
    composed[length] = 0;
}

// listSpec needs room for the backslash and the pattern behind the directory; OK hands
// the directory on in chosenDirectory, which must not cut it.
int LongestDirectory(void) {
    int longest = WORK_BLOCK_SIZE - 2 - lstrlen((LPCSTR)GlobalLock(g_state.fileSpec));
    GlobalUnlock(g_state.fileSpec);
    return longest < CHOSEN_DIRECTORY_SIZE - 1 ? longest : CHOSEN_DIRECTORY_SIZE - 1;
}

} // namespace

void ComposeDirectory(void) {
    LPCSTR selection = (LPCSTR)GlobalLock(g_state.selectionText);
    LPCSTR directory = (LPCSTR)GlobalLock(g_state.dialogDirectory);
    LPSTR composed = (LPSTR)GlobalLock(g_state.listSpec);
    int longest = LongestDirectory();

    if (IsDriveEntry(selection))
        lstrcpy(composed, selection);
    else if (IsParentEntry(selection))
        ParentOf(composed, directory);
    else
        SubdirectoryOf(composed, directory, selection, longest);
    if (lstrlen(composed) > longest)
        lstrcpy(composed, directory);

    GlobalUnlock(g_state.listSpec);
    GlobalUnlock(g_state.dialogDirectory);
    GlobalUnlock(g_state.selectionText);
}
