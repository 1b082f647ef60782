// Descriptors the message loop waits on beside the display's own input: a control socket,
// a signal pipe, a compositor's connection. Their callbacks run from the message loop
// between messages, never inside a display's wait, so they may do anything a click may.
#pragma once

#include <poll.h>
#include <vector>

namespace tolvex {

using DescriptorCallback = void (*)(int descriptor, void* context);

// Watches the descriptor for the poll events (input unless told: a bus connection asks for
// POLLOUT too while it has bytes to write); watching it again replaces its callback and
// events. The caller still owns the descriptor: unwatch it before closing it.
void WatchDescriptor(int descriptor, DescriptorCallback callback, void* context,
                     short events = POLLIN);
void UnwatchDescriptor(int descriptor);

// Ends the program as the end of its input does (the host then ends as Exit does). Open
// modal dialogs are first closed as Cancel would close them, the newest first.
void RequestQuit();
bool QuitRequested();

// While a compositor reports the hotkeys, the keystrokes a display sees of other clients
// (XWayland's, of an X client that has the focus) would fire them a second time: the
// display then keeps them from the hook.
void SetSystemKeysFromCompositor(bool fromCompositor);
bool SystemKeysFromCompositor();

// For the displays. PollDescriptors waits up to timeoutMs (-1: for ever) until a watched
// descriptor or the extra one (-1: none) has input; a ready watched descriptor is kept for
// RunReadyDescriptors and makes the result true.
bool PollDescriptors(int extra, int timeoutMs, bool* extraReady = nullptr);
std::vector<int> WatchedDescriptors();
struct WatchedEvents {
    int descriptor;
    short events;
};
std::vector<WatchedEvents> WatchedDescriptorEvents();
// A display that waits by its own means (FLTK) reports a descriptor with input here.
void MarkDescriptorReady(int descriptor);
bool DescriptorsReady();

// For the message loop: runs the callback of every descriptor found ready.
void RunReadyDescriptors();

void ResetInputSourcesForTests();

} // namespace tolvex
