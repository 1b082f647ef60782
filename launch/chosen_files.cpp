// Source Args without a host list: the files chosen in the source files dialog. The
// dialog hands over resultList and chosenDirectory; the launcher frees both here.
#include "core/scratch_buffers.h"
#include "launch/command_line.h"
#include "launch/launch.h"

namespace {

struct LockedText {
    const char* text;
    int length; // up to the terminator, never past the block
};

LockedText LockText(HGLOBAL block) {
    const char* text = block != 0 ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (text == nullptr) {
        return {"", 0};
    }
    const int size = static_cast<int>(GlobalSize(block));
    int length = 0;
    while (length < size && text[length] != '\0') {
        ++length;
    }
    return {text, length};
}

void FreeResultBlock(HGLOBAL& block) {
    if (block != 0) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    block = 0;
}

bool StartsWith(const char* text, int length, const char* prefix, int prefixLength) {
    if (length < prefixLength) {
        return false;
    }
    for (int i = 0; i < prefixLength; ++i) {
        if (text[i] != prefix[i]) {
            return false;
        }
    }
    return true;
}

// A quoted entry is a double quote, then the directory prefix; a name may hold a quote.
bool StartsQuotedEntry(const char* text, int length, const char* prefix, int prefixLength) {
    return length > 0 && text[0] == '"' && StartsWith(text + 1, length - 1, prefix, prefixLength);
}

// The list is "directory\name " per file. A name may hold blanks, so an entry ends only
// at a blank that is followed by the next entry (the directory prefix, or a quoted
// entry) or by the end of the list.
int EntryLength(const char* text, int length, const char* prefix, int prefixLength) {
    if (StartsQuotedEntry(text, length, prefix, prefixLength)) {
        for (int i = 1; i < length; ++i) {
            if (text[i] == '"') {
                return i + 1;
            }
        }
        return length;
    }
    for (int i = 0; i < length; ++i) {
        if (text[i] != ' ') {
            continue;
        }
        const char* next = text + i + 1;
        const int rest = length - i - 1;
        if (rest == 0 || StartsQuotedEntry(next, rest, prefix, prefixLength) ||
            StartsWith(next, rest, prefix, prefixLength)) {
            return i;
        }
    }
    return length;
}

// Whole entries only, in list order, until one no longer fits.
bool AddEntries(LockedText list, LockedText directory) {
    char prefix[KEY_BUFFER_SIZE];
    const int prefixLength = directory.length + 1 < KEY_BUFFER_SIZE ? directory.length + 1 : 0;
    for (int i = 0; i + 1 < prefixLength; ++i) {
        prefix[i] = directory.text[i];
    }
    if (prefixLength > 0) {
        prefix[prefixLength - 1] = '\\';
    }
    bool allAdded = true;
    int at = 0;
    while (at < list.length) {
        const char* entry = list.text + at;
        int length = EntryLength(entry, list.length - at, prefix, prefixLength);
        at += length + 1; // the blank after the entry
        if (length == 0) {
            continue;
        }
        const bool quoted = length >= 2 && entry[0] == '"' && entry[length - 1] == '"';
        const EntryResult result =
            quoted ? AppendFileEntry(entry + 1, length - 2) : AppendFileEntry(entry, length);
        if (result == EntryResult::NoRoom) {
            return false;
        }
        allAdded = allAdded && result == EntryResult::Added;
    }
    return allAdded;
}

// The dialog's "c:" stands for the drive's root, where the change-directory call would
// take the drive's current directory.
void ChangeToChosenDirectory(LockedText directory) {
    if (directory.length == 2 && directory.text[1] == ':') {
        const char root[] = {directory.text[0], ':', '\\', '\0'};
        DosChangeDirectory(root);
    } else if (directory.length > 0) {
        DosChangeDirectory(directory.text);
    }
}

void AppendChosenFiles() {
    LockedText directory = LockText(g_state.chosenDirectory);
    LockedText list = LockText(g_state.resultList);
    ChangeToChosenDirectory(directory);
    if (!AddEntries(list, directory)) {
        SignalFilesLeftOut();
    }
}

} // namespace

bool AddChosenFiles(HWND bar) {
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetProcAddress(g_state.instance, "DirRunDlg"));
    const int result = DialogBox(g_state.instance, "DIRUN", bar, proc);
    const bool started = LibraryStarted();
    if (result == 1 && started) {
        AppendChosenFiles();
    }
    // Blocks left by a dialog that did not end with OK are freed all the same.
    FreeResultBlock(g_state.resultList);
    FreeResultBlock(g_state.chosenDirectory);
    return started;
}
