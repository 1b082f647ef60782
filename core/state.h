// The library's one global state record: zero at load, shared by every caller.
#pragma once

#include "platform/win16.h"
#include "settings/hotkey_table_shape.h"

#include <cstdint>

// The hook finds the entries of a key through buckets by the key's low byte.
enum { HOTKEY_BUCKETS = 256, HOTKEY_INDEX_SIZE = MAX_PANELS * HOTKEY_BUTTONS };

enum {
    KEY_BUFFER_SIZE = 256,
    SECTION_BUFFER_SIZE = 256,
    VALUE_BUFFER_SIZE = 256,
    DIALOG_LINE_SIZE = 1024,
    COMMAND_LINE_SIZE = 1024,
};

struct LibraryState {
    // Host and windows
    HINSTANCE instance;
    HWND ownerWindow;
    uint16_t hostEditId;
    uint16_t hostListId;
    HWND barWindow;

    // Panels
    uint16_t panelCount;
    int16_t currentPanel;

    // Scratch buffers and their blocks
    char* keyBuffer;
    char* sectionBuffer;
    char* valueBuffer;
    char* dialogLine;
    char* commandLine;
    HGLOBAL keyBufferBlock;
    HGLOBAL sectionBufferBlock;
    HGLOBAL valueBufferBlock;
    HGLOBAL dialogLineBlock;
    HGLOBAL commandLineBlock;

    // Hotkeys
    HotkeyEntry HotkeyTable[HOTKEY_ROWS][HOTKEY_BUTTONS];
    char tableFilePath[256];
    uint16_t storedPanelCount;
    uint16_t hookInstalled;
    HOOKPROC hotkeyHookProc;
    HOOKPROC previousHotkeyHook;
    uint16_t matchedButton;
    HWND captureWindow;
    HOOKPROC captureHookProc;
    HOOKPROC previousCaptureHook;
    uint16_t captureKeyAccepted;
    uint16_t capturedKey;
    uint16_t capturedModifiers;
    // Entries that can win, as row * 12 + button in match order, bucket after bucket;
    // stale from a change of the table (SetHotkeyEntry) until the hook next indexes it.
    uint16_t hotkeyBucketStart[HOTKEY_BUCKETS + 1];
    uint16_t hotkeyIndex[HOTKEY_INDEX_SIZE];
    uint16_t hotkeyIndexStale;

    // Configuration
    uint16_t selectedButton;
    uint16_t argMode;
    uint16_t useHotkey;
    uint16_t hotkeyKey;
    uint16_t hotkeyModifiers;
    char hotkeyText[48];
    HFILE configTableFile;

    // Launching
    HGLOBAL resultList;
    HGLOBAL chosenDirectory;
    HGLOBAL dialogDirectory;
    HGLOBAL fileSpec;
    HGLOBAL listSpec;
    HGLOBAL selectionText;
    uint16_t launchInProgress; // a launch waits in one of its dialogs
};

extern LibraryState g_state;
