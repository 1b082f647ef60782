// How input and messages flow inside the platform.
#pragma once

#include "platform/user/display.h"
#include "platform/win16.h"

namespace tolvex {

// Delivers posted messages and input until the dialog has ended or is gone.
void RunModalLoop(HWND dialog);

// Turns one input into the messages a Windows 3.x user's action causes.
void DeliverInput(const InputEvent& input);
// A keystroke: key state, hook chain, then (unless discarded) the focused window.
void DeliverKeystroke(WORD virtualKey, bool down, bool hookOnly);
// Enter, Escape and Tab in the dialog that has the focus, and Space on a focused button;
// false when the key is none of them or no enabled dialog has the focus.
bool DialogKey(WORD virtualKey, bool down);

// DialogBox on a template already found: -1 when the template is missing or the dialog
// cannot be made.
int RunDialogBox(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc);

// The user's action whose messages are being delivered, at the outermost level: a click
// on a button stays in progress through the dialogs it opens. Null between inputs.
const InputEvent* InputInProgress();

void ForgetPostedMessages();
// A new display brings new input: GetMessage waits for it again.
void InputRestarted();
void ForgetModalFrames();

} // namespace tolvex
