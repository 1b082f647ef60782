// Every routine of the library, by the folder that holds it.
#pragma once

#include "core/state.h"

// ---- Exports (ordinals in resources/exports.cpp) ----
TOLVEX_EXPORT int WEP(int exitCode);
TOLVEX_EXPORT HINSTANCE BUTIN(HWND host, WORD reserved);
TOLVEX_EXPORT int BUTOUT(void);
TOLVEX_EXPORT BOOL BUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT HWND DOBUT(HWND host, WORD editId, WORD listId);
TOLVEX_EXPORT BOOL CMDLINEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT BOOL SETCUSTOMPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT WORD MAKEHOTKEYHOOK(void);
TOLVEX_EXPORT WORD REMOVEHOTKEYHOOK(void);
TOLVEX_EXPORT LRESULT TLHOOK(int code, WPARAM key, LPARAM data);
TOLVEX_EXPORT BOOL DIRRUNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT BOOL SETHKDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT LRESULT GETKHPROC(int code, WPARAM key, LPARAM data);
TOLVEX_EXPORT int ___EXPORTEDSTUB(void);

// ---- core/ ----
int LibraryStartup(HINSTANCE instance); // the start-up routine; reports 1
void ShowAlert(LPCSTR text);
int ShowPanel(HWND bar);
void WritePanelCountTwo(void);
BOOL ReadPanelCountText(void); // "usenum" into valueBuffer; FALSE when it is missing
void TakePanelCount(void);     // panelCount from valueBuffer; above 99 it is stored as 2
BOOL PressFromOutside(HWND bar, WPARAM panel, LPARAM button);
BOOL ShowPanelFromOutside(HWND bar, WPARAM panel);
BOOL ConfigureFromOutside(HWND bar, WPARAM panel, LPARAM button);
BOOL ReloadFromOutside(HWND bar);
BOOL BarStatus(void); // MAKELONG(currentPanel, panelCount)

// ---- settings/ ----
void WriteFreshPanel(void);
int16_t ParsePanelCount(LPCSTR text);

// ---- hotkeys/ ----
int LoadHotkeyTable(void);
void SetTableFilePath(void);
// For a program without a bar (tolvex-ini): the table file rebuilt from the settings file
// as the configuration dialog's closing rebuilds it. FALSE when there is no panel count.
BOOL SyncHotkeyTableFile(void);
void RebuildHotkeyTable(void);
void BuildHotkeyTable(void);
uint16_t ParseDecimal(LPCSTR text);
WORD MatchHotkey(WPARAM key, LPARAM data);
void IndexHotkeyTable(void); // after every change of the table
int ShowHotkeyDialog(HWND owner, HINSTANCE instance);
int InstallCaptureHook(HINSTANCE instance);
int RemoveCaptureHook(void);
int FormatHotkeyName(LPSTR text, uint16_t key, uint16_t modifiers, HINSTANCE instance);

// ---- launch/ ----
int LaunchButton(HWND bar, WORD controlId);
void FillDirectoryList(HWND dialog);
void FillFileList(HWND dialog);
void EnterSelectedDirectory(HWND dialog, WORD notification);
void ComposeDirectory(void);
void CollectSelection(HWND dialog);

// ---- config/ ----
void RefreshPanel(HWND dialog);
void RefreshFields(HWND dialog, uint16_t button);
void RefreshAll(HWND dialog);
int SaveSelectedButton(HWND dialog);    // "&Set INI"
int ReloadSelectedButton(HWND dialog);  // "&Load INI"
int ToggleUseHotkey(HWND dialog);       // "Use Hot Key"
int ProgramSelectedHotkey(HWND dialog); // "Program Hot Keys"

// ---- resources/ ----
extern const DialogTemplate PANBAR_TEMPLATE;
extern const DialogTemplate CMDLINE_TEMPLATE;
extern const DialogTemplate CUSTOMDLG_TEMPLATE;
extern const DialogTemplate PROGHOT_TEMPLATE;
extern const DialogTemplate DIRUN_TEMPLATE;
extern const StringResource KEY_NAME_STRINGS[];
extern const size_t KEY_NAME_STRING_COUNT;
extern const ExportEntry EXPORT_TABLE[];
extern const size_t EXPORT_COUNT;
extern const ModuleDescriptor TOLVEX_MODULE;
