// Dialogs from templates: modeless and modal, their end and destruction.
#include "platform/kernel/modules.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_table.h"

#include <cctype>
#include <vector>

namespace tolvex {
namespace {

std::string UpperCase(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 may be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

Window DialogWindow(const DialogTemplate& dialog, HWND owner, DLGPROC proc, bool modal) {
    Window window;
    window.topLevel = true;
    // RunDialogBox passes its owner through DialogOf too, so the window it disables is the one
    // recorded here.
    window.owner = DialogOf(owner);
    window.templateName = UpperCase(dialog.name ? dialog.name : "");
    window.text = dialog.caption ? dialog.caption : "";
    window.style = dialog.style;
    window.x = dialog.x;
    window.y = dialog.y;
    window.cx = dialog.cx;
    window.cy = dialog.cy;
    window.fontName = dialog.fontName ? dialog.fontName : "";
    window.fontSize = dialog.fontSize;
    // A modal dialog is shown even without WS_VISIBLE, as its owner is disabled while it runs.
    window.visible = modal || (dialog.style & WS_VISIBLE);
    window.enabled = !(dialog.style & WS_DISABLED);
    window.modal = modal;
    window.proc = proc;
    window.defaultProc = DefaultDialogMessage;
    return window;
}

Window ControlWindow(const DialogItemTemplate& item, HWND dialog) {
    Window control;
    control.parent = dialog;
    control.cls = item.cls;
    control.id = item.id;
    control.text = item.text ? item.text : "";
    control.style = item.style;
    control.x = item.x;
    control.y = item.y;
    control.cx = item.cx;
    control.cy = item.cy;
    control.visible = (item.style & WS_VISIBLE) != 0;
    control.enabled = !(item.style & WS_DISABLED);
    return control;
}

HWND FirstTabStop(HWND dialog) {
    Window* window = FindWindow(dialog);
    for (HWND child : window->children) {
        Window* control = FindWindow(child);
        if ((control->style & WS_TABSTOP) && control->visible && control->enabled &&
            TakesFocus(*control))
            return child;
    }
    return 0;
}

// Adds the dialog, then its controls, reports it, sends WM_INITDIALOG and sets the focus last.
// Returns 0 if a window could not be added; otherwise the handle, even if the procedure has
// already ended the dialog.
HWND MakeDialog(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC proc,
                bool modal) {
    Window window = DialogWindow(dialog, owner, proc, modal);
    window.instance = instance;
    HWND handle = AddWindow(std::move(window));
    if (!handle)
        return 0;
    for (size_t i = 0; i < dialog.itemCount; ++i) {
        if (!AddWindow(ControlWindow(dialog.items[i], handle))) {
            // Takes back the half-built dialog before it has been reported or its procedure has
            // been called.
            RemoveWindow(handle);
            return 0;
        }
    }
    NotifyCreated(handle);
    HWND first = FirstTabStop(handle);
    // A procedure that returns FALSE has placed the focus itself, so it is left alone. Without a
    // procedure the focus goes to the first tab stop.
    BOOL setFocus = proc ? proc(handle, WM_INITDIALOG, first, 0) : TRUE;
    // WM_INITDIALOG may have ended or destroyed the dialog, so it is looked up anew.
    Window* made = FindWindow(handle);
    if (setFocus && made && made->visible && !made->ended)
        SetFocus(FindWindow(first) ? first : handle);
    return handle;
}

// Modal dialogs being run, innermost last, with the results EndDialog gave them.
struct ModalFrame {
    HWND dialog;
    int result;
};
std::vector<ModalFrame> g_modalFrames;

void RecordResult(HWND dialog, int result) {
    for (ModalFrame& frame : g_modalFrames)
        if (frame.dialog == dialog)
            frame.result = result;
}

} // namespace

// Returns what EndDialog was given, or -1 if there is no template or the dialog could not be made.
int RunDialogBox(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc) {
    if (!dialog)
        return -1;
    HWND top = DialogOf(owner);
    // Remembers whether the owner was enabled, so that a window already disabled by someone else
    // is not enabled at the end.
    bool disabledOwner = top && IsWindowEnabled(top);
    if (disabledOwner)
        EnableWindow(top, FALSE);
    g_modalFrames.push_back({0, 0});
    // Keeps an index, not a reference: a dialog run from within this one grows the vector and may
    // move its elements.
    size_t frame = g_modalFrames.size() - 1;
    HWND handle = MakeDialog(instance, *dialog, owner, proc, true);
    g_modalFrames[frame].dialog = handle;
    // During WM_INITDIALOG the frame still holds handle 0, so RecordResult cannot find it. After
    // EndDialog(dialog, 7) in there, the 7 is fetched from the window here.
    if (Window* made = FindWindow(handle); made && made->ended)
        g_modalFrames[frame].result = made->result;
    if (handle)
        RunModalLoop(handle);
    // Read from the frame, which keeps the result even if the window is already gone.
    int result = handle ? g_modalFrames[frame].result : -1;
    g_modalFrames.erase(g_modalFrames.begin() + frame);
    TakeFocusFromEndedDialog(handle);
    // The owner is enabled before the dialog is destroyed, so that it can accept the focus again.
    if (disabledOwner && IsWindow(top))
        EnableWindow(top, TRUE);
    DestroyWindow(handle);
    return result;
}

void ForgetModalFrames() {
    g_modalFrames.clear();
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindow(dialog);
    if (!window)
        return 0;
    LRESULT result = 0;
    if (TextMessage(*window, message, wParam, lParam, &result))
        return result;
    if (message == WM_CLOSE) {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // The program gets the same command as from a click on Cancel, with handle 0 if there is
        // no such control. Nothing is destroyed here; ending the dialog is up to its procedure.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED));
    }
    return 0;
}

} // namespace tolvex

using namespace tolvex;

HWND CreateDialogIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                          DLGPROC proc) {
    return dialog ? MakeDialog(instance, *dialog, owner, proc, false) : 0;
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return CreateDialogIndirect(instance, FindDialogTemplate(instance, templateName), owner, proc);
}

int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc) {
    return RunDialogBox(instance, dialog, owner, proc);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return RunDialogBox(instance, FindDialogTemplate(instance, templateName), owner, proc);
}

// A modeless dialog is destroyed at once. A modal one is only hidden and marked, and RunDialogBox
// destroys it after its loop.
void EndDialog(HWND dialog, int result) {
    Window* window = FindWindow(dialog);
    if (!window || !window->topLevel)
        return;
    window->ended = true;
    window->result = result;
    window->visible = false;
    NotifyChanged(dialog);
    if (window->modal) {
        RecordResult(dialog, result);
    } else {
        TakeFocusFromEndedDialog(dialog);
        DestroyWindow(dialog);
    }
}

BOOL DestroyWindow(HWND handle) {
    Window* window = FindWindow(handle);
    // The destroying mark stops a second call for the same window, such as one from its WM_DESTROY
    // handler.
    if (!window || window->destroying)
        return FALSE;
    HWND focus = GetFocus();
    // Must be found out before the removal, while the focused control can still be traced to its
    // dialog.
    bool hadFocus = focus && (focus == handle || DialogOf(focus) == handle);
    if (!window->topLevel) {
        HWND parent = window->parent;
        RemoveWindow(handle);
        if (hadFocus)
            SetFocusQuietly(parent);
        return TRUE;
    }
    window->destroying = true;
    window->ended = true;
    window->visible = false;
    HWND owner = window->owner;
    // Owned windows go first, while their owner still exists.
    for (HWND owned : OwnedWindows(handle))
        DestroyWindow(owned);
    // Sent before the removal, so the procedure can still read the dialog's controls.
    SendMessage(handle, WM_DESTROY, 0, 0);
    RemoveWindow(handle);
    if (hadFocus)
        RefocusAfterLoss(owner);
    return TRUE;
}
