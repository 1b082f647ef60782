// Source Args from the host: the selected items of the host's list box, each prefixed
// with the directory in the host's edit control.
#include "launch/command_line.h"
#include "launch/launch.h"

namespace {

struct WorkBlock {
    HGLOBAL block;
    char* text;
};

WorkBlock AllocateWorkBlock(DWORD size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    char* text = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr;
    return {block, text};
}

void FreeWorkBlock(WorkBlock& work) {
    if (work.block != 0) {
        GlobalUnlock(work.block);
        GlobalFree(work.block);
    }
    work = {0, nullptr};
}

// The item goes through keyBuffer; one longer than that buffer is left out rather than
// passed cut short, which would name another file.
bool FetchItem(HWND list, int index) {
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0 || length >= KEY_BUFFER_SIZE) {
        return false;
    }
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), PointerParam(g_state.keyBuffer));
    return true;
}

// The directory text is used as it is: a trailing backslash is followed by another.
int ComposePath(LPSTR path, LPCSTR directory, LPCSTR item) {
    lstrcpy(path, directory);
    lstrcat(path, "\\");
    lstrcat(path, item);
    return lstrlen(path);
}

// Whole entries only, in list order, until one no longer fits.
bool AddSelectedItems(LPCSTR directory, LPSTR path) {
    HWND list = GetDlgItem(g_state.ownerWindow, g_state.hostListId);
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    bool allAdded = true;
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) == 0) {
            continue;
        }
        if (!FetchItem(list, static_cast<int>(i))) {
            allAdded = false;
            continue;
        }
        const int length = ComposePath(path, directory, g_state.keyBuffer);
        const EntryResult result = AppendFileEntry(path, length);
        if (result == EntryResult::NoRoom) {
            return false;
        }
        allAdded = allAdded && result == EntryResult::Added;
    }
    return allAdded;
}

// A directory text cut to fit hostDirectory would name another directory: then no file
// is taken and no directory entered.
bool ReadHostDirectory(LPSTR directory) {
    HWND edit = GetDlgItem(g_state.ownerWindow, g_state.hostEditId);
    if (SendMessage(edit, WM_GETTEXTLENGTH, 0, 0) >= HOST_DIRECTORY_SIZE) {
        return false;
    }
    GetDlgItemText(g_state.ownerWindow, g_state.hostEditId, directory, HOST_DIRECTORY_SIZE);
    return true;
}

} // namespace

bool AddHostFiles(void) {
    WorkBlock directory = AllocateWorkBlock(HOST_DIRECTORY_SIZE);
    WorkBlock path = AllocateWorkBlock(COMPOSED_PATH_SIZE);
    const bool haveMemory = directory.text != nullptr && path.text != nullptr;
    if (haveMemory && !ReadHostDirectory(directory.text)) {
        SignalFilesLeftOut();
    } else if (haveMemory) {
        DosChangeDirectory(directory.text);
        if (!AddSelectedItems(directory.text, path.text)) {
            SignalFilesLeftOut();
        }
    }
    FreeWorkBlock(path);
    FreeWorkBlock(directory);
    return haveMemory;
}
