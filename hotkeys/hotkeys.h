// The hotkey table (built from the settings file, kept in the table file), the hook's
// index and match, the hotkey hook, and the capture dialog with its key names.
#pragma once

#include "core/state.h"

// The table from the table file when it records panelCount; otherwise built from the
// settings file and the file created anew.
int LoadHotkeyTable(void);
void SetTableFilePath(void);
// The table as it is, in a table file made anew.
void CreateHotkeyTableFile(void);
// For a program without a bar (tolvex-ini): the table file rebuilt from the settings file
// as the configuration dialog's closing rebuilds it, or made as a bar's start makes it when
// there is none. FALSE when there is no panel count.
BOOL SyncHotkeyTableFile(void);
// The table anew from the settings file, written over the existing table file in place.
void RebuildHotkeyTable(void);
// Rows 1 to panelCount from the settings file; row 0 and the rows above keep what they hold.
void BuildHotkeyTable(void);

// The hook's index of the table, rebuilt when the table changed since (SetHotkeyEntry).
void IndexHotkeyTable(void);
// Where a key release with its modifiers held fires a hotkey.
struct HotkeyMatch {
    int16_t panel;
    uint16_t button; // 0 to 11
};
// 1, with the entry in match, when the keystroke fires one; else 0.
WORD MatchHotkey(WPARAM key, LPARAM data, HotkeyMatch* match);

int ShowHotkeyDialog(HWND owner, HINSTANCE instance);
int InstallCaptureHook(HINSTANCE instance);
int RemoveCaptureHook(void);
int FormatHotkeyName(LPSTR text, uint16_t key, uint16_t modifiers, HINSTANCE instance);
