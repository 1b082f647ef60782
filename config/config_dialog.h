// The configuration dialog's routines, shared by its files.
#pragma once

#include "core/state.h"
#include "resources/customdlg.h"
#include "settings/settings_schema.h"

// The settings of the edited panel (currentPanel): the section is built in sectionBuffer,
// the key name in keyBuffer; values go through valueBuffer. A missing key reads as the
// key's dialogMissing, or as missing where given.
void SelectEditedSection(void);
LPSTR ReadEditedKey(const SettingsKey& key, int number);
LPSTR ReadEditedKeyOr(const SettingsKey& key, int number, LPCSTR missing);
void WriteEditedKey(const SettingsKey& key, int number, LPCSTR value);
void WriteEditedNumber(const SettingsKey& key, int number, int value);

void RefreshPanel(HWND dialog);
void RefreshFields(HWND dialog, uint16_t button);
void RefreshAll(HWND dialog);
int SaveSelectedButton(HWND dialog);    // "&Set INI"
int ReloadSelectedButton(HWND dialog);  // "&Load INI"
int ToggleUseHotkey(HWND dialog);       // "Use Hot Key"
int ProgramSelectedHotkey(HWND dialog); // "Program Hot Keys"

BOOL StepWithScrollBar(HWND dialog, WPARAM code, HWND scrollBar);
BOOL StorePanelName(HWND dialog, WORD notification);
BOOL ChooseButton(HWND dialog, WORD id);
BOOL ChooseArgMode(HWND dialog, WORD id);
BOOL CloseConfigDialog(HWND dialog, int result);
