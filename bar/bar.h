// The bar's routines that its dialog procedure and its requests from outside share.
#pragma once

#include "core/state.h"

int ShowPanel(HWND bar);
BOOL PressFromOutside(HWND bar, WPARAM panel, LPARAM button);
BOOL ShowPanelFromOutside(HWND bar, WPARAM panel);
BOOL ConfigureFromOutside(HWND bar, WPARAM panel, LPARAM button);
BOOL ReloadFromOutside(HWND bar);
BOOL BarStatus(void); // MAKELONG(currentPanel, panelCount)

int LibraryStartup(HINSTANCE instance); // the start-up routine; reports 1
extern const ExportEntry EXPORT_TABLE[];
extern const size_t EXPORT_COUNT;
extern const ModuleDescriptor TOLVEX_MODULE;
