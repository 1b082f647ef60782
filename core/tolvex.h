// The library's exports (ordinals in bar/exports.cpp): what a host and the platform call.
#pragma once

#include "platform/win16.h"

// C linkage keeps the names unmangled, and default visibility keeps them exported even when the
// library is built with hidden symbols.
#define TOLVEX_EXPORT extern "C" __attribute__((visibility("default")))

TOLVEX_EXPORT int WEP(int exitCode);
TOLVEX_EXPORT HINSTANCE BUTIN(HWND host, WORD reserved);
TOLVEX_EXPORT int BUTOUT(void);
TOLVEX_EXPORT BOOL BUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT HWND DOBUT(HWND host, WORD editId, WORD listId);
TOLVEX_EXPORT BOOL CMDLINEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Answers TRUE for a message it handled and FALSE to leave it to the dialog manager.
TOLVEX_EXPORT BOOL SETCUSTOMPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The configuration dialog stores this result in g_state.hookInstalled when it closes, and sets
// that field to 0 itself after REMOVEHOTKEYHOOK.
TOLVEX_EXPORT WORD MAKEHOTKEYHOOK(void);
TOLVEX_EXPORT WORD REMOVEHOTKEYHOOK(void);
TOLVEX_EXPORT LRESULT TLHOOK(int code, WPARAM key, LPARAM data);
TOLVEX_EXPORT BOOL DIRRUNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT BOOL SETHKDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
TOLVEX_EXPORT LRESULT GETKHPROC(int code, WPARAM key, LPARAM data);
TOLVEX_EXPORT int ___EXPORTEDSTUB(void);
