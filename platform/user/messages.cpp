// SendMessage, the posted message queue and the message loop.
#include "platform/kernel/messages.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/profile.h"
#include "platform/user/input_sources.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_table.h"

#include <cstdio>
#include <deque>

namespace tolvex {
namespace {

struct Queue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    bool inputEnded = false;
    int inputDepth = 0;
    InputEvent outermost; // while inputDepth > 0
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

bool DeliverOnePosted() {
    auto& posted = TheQueue().posted;
    if (posted.empty())
        return false;
    MSG msg = posted.front();
    posted.pop_front();
    DispatchMessage(&msg);
    return true;
}

// Asks the display for one input and delivers it; false when input has ended.
bool DeliverNextInput() {
    Queue& queue = TheQueue();
    if (queue.inputEnded || QuitRequested())
        return false;
    ProfileFlush();
    if (!queue.posted.empty())
        return true; // what the flush's reports posted is done before the wait
    Display* display = CurrentDisplay();
    InputEvent input = display ? display->NextInput() : InputEvent{};
    if (input.kind == InputEvent::Kind::End) {
        queue.inputEnded = true;
        return false;
    }
    ProfileRevalidate();
    if (input.kind == InputEvent::Kind::Ready) {
        RunReadyDescriptors();
        return true;
    }
    if (queue.inputDepth++ == 0)
        queue.outermost = input;
    DeliverInput(input);
    if (TheQueue().inputDepth > 0) // a reset for tests may have come meanwhile
        --TheQueue().inputDepth;
    return true;
}

// A quit closes the dialog as its Cancel button would; a dialog without one (a message
// box) as Close from its system menu would.
void CancelForQuit(HWND dialog) {
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
    Window* window = FindWindow(dialog);
    if (window && !window->ended)
        SendMessage(dialog, WM_CLOSE, 0, 0);
}

} // namespace

void RunModalLoop(HWND dialog) {
    bool cancelled = false;
    for (;;) {
        Window* window = FindWindow(dialog);
        if (!window || window->ended)
            return;
        if (DeliverOnePosted())
            continue;
        if (QuitRequested() && !cancelled) {
            cancelled = true;
            CancelForQuit(dialog);
            continue;
        }
        std::string name = window->templateName;
        if (!DeliverNextInput()) {
            std::fflush(stdout);
            Warn("the input ended while the modal dialog %s was open", name.c_str());
            PlatformExit(2);
        }
    }
}

void ForgetPostedMessages() {
    TheQueue() = Queue{};
}

const InputEvent* InputInProgress() {
    const Queue& queue = TheQueue();
    return queue.inputDepth > 0 ? &queue.outermost : nullptr;
}

void InputRestarted() {
    TheQueue().inputEnded = false;
}

} // namespace tolvex

using namespace tolvex;

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindow(handle);
    if (!window)
        return 0;
    if (!window->topLevel)
        return ControlMessage(handle, message, wParam, lParam);
    // The procedure may destroy windows: nothing of the record is read after it runs.
    WNDPROC fallback = window->defaultProc;
    if (DLGPROC proc = window->proc) {
        BOOL handled = proc(handle, message, wParam, lParam);
        if (handled)
            return handled;
    }
    return fallback ? fallback(handle, message, wParam, lParam) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (handle && !FindWindow(handle))
        return FALSE;
    TheQueue().posted.push_back(MSG{handle, message, wParam, lParam});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    TheQueue().quitPosted = true;
    TheQueue().quitCode = exitCode;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The window and range filters are not used: the one queue serves every window.
BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
    Queue& queue = TheQueue();
    for (;;) {
        if (!queue.posted.empty()) {
            *msg = queue.posted.front();
            queue.posted.pop_front();
            if (msg->hwnd && !FindWindow(msg->hwnd))
                continue;
            return TRUE;
        }
        if (queue.quitPosted) {
            queue.quitPosted = false;
            *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0};
            return FALSE;
        }
        if (!DeliverNextInput()) {
            *msg = MSG{0, WM_QUIT, 0, 0};
            return FALSE;
        }
    }
}
